#pragma once
// Settings kept in an INI file (QSettings), by default
// $XDG_CONFIG_HOME/<application id>/settings.conf. A file that cannot be read is
// moved aside to "<file>.unreadable" (so nothing in it is lost) and the program
// carries on with defaults, after one log line.

#include <memory>
#include <string>

#include "platform/settings_store.h"

class QSettings;

namespace kestrel::platform {

class QtSettingsStore : public SettingsStore {
public:
    explicit QtSettingsStore(const std::string& path);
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
    bool saveFailureLogged_ = false;
};

}  // namespace kestrel::platform
