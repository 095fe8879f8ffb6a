#include "app/remembered_settings.h"

#include <algorithm>
#include <cctype>

#include "app/resource_paths.h"
#include "platform/services.h"

namespace kestrel::app {

namespace {

constexpr const char* kLastPortKey = "port/last";
constexpr const char* kLanguageKey = "interface/language";
constexpr const char* kMonitorRateKey = "monitor/rate";
constexpr int kMaxMonitorRate = 1000;

bool isPlainName(const std::string& name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
}

}  // namespace

RememberedSettings::RememberedSettings() : store_(*platform::services().settings) {}

std::optional<std::string> RememberedSettings::lastPort() const {
    auto name = store_.value(kLastPortKey);
    // A port name is a folder entry's name: never empty, never a path.
    if (!name || name->empty() || name->find('/') != std::string::npos) return std::nullopt;
    return name;
}

void RememberedSettings::setLastPort(const std::string& name) { store_.setValue(kLastPortKey, name); }

std::optional<std::string> RememberedSettings::language() const {
    auto language = store_.value(kLanguageKey);
    if (!language || !isPlainLanguageName(*language)) return std::nullopt;
    return language;
}

void RememberedSettings::setLanguage(const std::optional<std::string>& language) {
    if (language) store_.setValue(kLanguageKey, *language);
    else store_.remove(kLanguageKey);
}

std::optional<int> RememberedSettings::monitorRate() const {
    const auto text = store_.value(kMonitorRateKey);
    if (!text || text->empty() || text->size() > 4) return std::nullopt;
    if (!std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
    const int rate = std::stoi(*text);
    if (rate < 1 || rate > kMaxMonitorRate) return std::nullopt;
    return rate;
}

void RememberedSettings::setMonitorRate(int samplesPerSecond) {
    store_.setValue(kMonitorRateKey, std::to_string(std::clamp(samplesPerSecond, 1, kMaxMonitorRate)));
}

std::optional<std::string> RememberedSettings::windowPlace(const std::string& window) const {
    if (!isPlainName(window)) return std::nullopt;
    return store_.value("windows/" + window);
}

void RememberedSettings::setWindowPlace(const std::string& window, const std::string& place) {
    if (isPlainName(window)) store_.setValue("windows/" + window, place);
}

}  // namespace kestrel::app
