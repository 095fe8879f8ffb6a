#pragma once
// What Kestrel remembers between runs, on top of the platform's settings store: the
// last port that opened, the language override, and for the live monitor its sample
// rate and the places of its windows. Every value read back is checked; a value that
// does not fit is no value, so a hand-edited or damaged file never misleads.

#include <optional>
#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace kestrel::app {

class RememberedSettings {
public:
    // The store installed in the platform services.
    RememberedSettings();
    explicit RememberedSettings(platform::SettingsStore& store) : store_(store) {}

    // The groups of the keys kept here ("port", "interface", ...), by which a settings
    // file is known to be this program's.
    static std::vector<std::string> groups();

    // The name of the port that last opened ("usb-FTDI_...").
    std::optional<std::string> lastPort() const;
    void setLastPort(const std::string& name);

    // The strings table forced with --lang; none means the locale chooses.
    std::optional<std::string> language() const;
    void setLanguage(const std::optional<std::string>& language);

    // The live monitor's sample rate, in samples per second (1 to 1000).
    std::optional<int> monitorRate() const;
    void setMonitorRate(int samplesPerSecond);

    // The time window the live monitor's plots show, in seconds (1 to 3600).
    std::optional<int> monitorWindowSeconds() const;
    void setMonitorWindowSeconds(int seconds);

    // A window's place and size as its owner saved it (for Qt windows, the base64 of
    // saveGeometry()); `window` names the window ("monitor", "packet-log").
    std::optional<std::string> windowPlace(const std::string& window) const;
    void setWindowPlace(const std::string& window, const std::string& place);

private:
    platform::SettingsStore& store_;
};

}  // namespace kestrel::app
