#pragma once
// What Kestrel remembers between runs, on top of the platform's settings store: the
// last port that opened, the language override, the live monitor's sample rate and
// time window, the check-up plan, the header browser's folder and the places of the
// windows. Every value read back is checked; a value that
// does not fit is no value, so a hand-edited or damaged file never misleads.

#include <optional>
#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace kestrel::app {

// The check-up plan as the user last set it, in the plan form's own units.
struct RememberedPlan {
    int low = 0;         // lowest position the sweep may use, 0..1023
    int high = 0;        // highest, above `low`, 0..1023
    int steps = 0;       // step positions, 2..64
    int holdTenths = 0;  // the hold time in tenths of a second, 0..6000

    bool operator==(const RememberedPlan&) const = default;
};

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

    // The check-up window's plan.
    std::optional<RememberedPlan> checkupPlan() const;
    void setCheckupPlan(const RememberedPlan& plan);

    // The folder the header browser showed last (an absolute path).
    std::optional<std::string> headerFolder() const;
    void setHeaderFolder(const std::string& folder);

    // A window's place and size as its owner saved it (for Qt windows, the base64 of
    // saveGeometry()); `window` names the window ("monitor", "packet-log").
    std::optional<std::string> windowPlace(const std::string& window) const;
    void setWindowPlace(const std::string& window, const std::string& place);

private:
    platform::SettingsStore& store_;
};

}  // namespace kestrel::app
