#pragma once
// Settings kept in an INI file (QSettings), by default
// $XDG_CONFIG_HOME/<application id>/settings.conf. A file that cannot be read, or
// that is not this program's settings (bytes that are not text, none of the program's
// groups: Qt's INI reader takes almost anything), is moved aside to
// "<file>.unreadable" (so nothing in it is lost) and the program carries on with
// defaults, after one log line that says what was found and what was done.

#include <memory>
#include <string>
#include <vector>

#include "platform/settings_store.h"

class QSettings;

namespace kestrel::platform {

class QtSettingsStore : public SettingsStore {
public:
    // `knownGroups`: the groups of the program's keys ("port" for "port/last"); a file
    // that holds settings but none of these groups is not the program's.
    QtSettingsStore(const std::string& path, const std::vector<std::string>& knownGroups);
    ~QtSettingsStore() override;

    // $XDG_CONFIG_HOME (or ~/.config) / applicationId / settings.conf
    static std::string defaultPath(const std::string& applicationId);

    std::optional<std::string> value(const std::string& key) const override;
    void setValue(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;

private:
    void save();

    std::string path_;
    std::unique_ptr<QSettings> settings_;
    // Set when a file that is not the program's could not be moved aside: the
    // settings then live in memory, and that file is never written.
    std::unique_ptr<MemorySettingsStore> inMemory_;
    bool saveFailureLogged_ = false;
};

}  // namespace kestrel::platform
