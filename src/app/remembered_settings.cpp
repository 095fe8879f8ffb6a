/*
 * Keeps a handful of settings as text under fixed keys in the platform's settings store. Nothing
 * is cached: each getter reads the store again and answers nullopt when the text is missing or
 * fails its check. Numbers share one bounded parser, which the check-up plan also uses for its
 * four fields. The setters write straight through, and the two monitor setters clamp first so that
 * their getters accept what was stored.
 */
#include "app/remembered_settings.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "app/resource_paths.h"
#include "platform/services.h"

namespace kestrel::app {

namespace {

constexpr const char* kLastPortKey = "port/last";
constexpr const char* kLanguageKey = "interface/language";
constexpr const char* kMonitorRateKey = "monitor/rate";
constexpr int kMaxMonitorRate = 1000;
constexpr const char* kMonitorWindowKey = "monitor/windowSeconds";
constexpr int kMaxMonitorWindowSeconds = 3600;
constexpr const char* kWindowsGroup = "windows";
constexpr const char* kCheckupPlanKey = "checkup/plan";
constexpr const char* kHeaderFolderKey = "tools/headerFolder";
constexpr std::size_t kMaxFolderLength = 4096;

// A whole number written by this program: digits only, within [low, high].
std::optional<int> boundedNumber(const std::optional<std::string>& text, int low, int high) {
    // Six digits at most keep the value at 999999 or below, so std::stoi cannot overflow.
    if (!text || text->empty() || text->size() > 6) return std::nullopt;
    // Signs, blanks and decimal points fail here, so "-5" and "1.5" are no value. The unsigned
    // char parameter matters because isdigit is undefined for negative char values.
    if (!std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
    const int value = std::stoi(*text);
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Leaving out '/' keeps a window name from adding a further level to the "windows/" key it is put
// into.
bool isPlainName(const std::string& name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
}

// "low high steps hold": four whole numbers, one blank between each.
std::string planText(const RememberedPlan& plan) {
    return std::to_string(plan.low) + " " + std::to_string(plan.high) + " " + std::to_string(plan.steps) + " " +
           std::to_string(plan.holdTenths);
}

// Reads back what planText wrote: "100 900 9 15" gives low 100, high 900, 9 steps and a hold of
// 1.5 seconds. One bad field rejects the whole plan, so a caller never gets a half-valid one.
std::optional<RememberedPlan> planFromText(const std::string& text) {
    // The longest valid plan, such as "1022 1023 64 6000", takes 17 characters.
    if (text.size() > 32) return std::nullopt;
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    if (words.size() != 4) return std::nullopt;
    const auto low = boundedNumber(words[0], 0, 1023), high = boundedNumber(words[1], 0, 1023);
    const auto steps = boundedNumber(words[2], 2, 64), hold = boundedNumber(words[3], 0, 6000);
    // Equal positions are rejected too, since the sweep needs a range: "500 500 9 15" is no plan.
    if (!low || !high || !steps || !hold || *low >= *high) return std::nullopt;
    return RememberedPlan{*low, *high, *steps, *hold};
}

}  // namespace

std::vector<std::string> RememberedSettings::groups() {
    std::vector<std::string> groups;
    for (const char* key : {kLastPortKey, kLanguageKey, kMonitorRateKey, kMonitorWindowKey, kCheckupPlanKey,
                             kHeaderFolderKey, kWindowsGroup}) {
        // "port/last" gives "port". kWindowsGroup has no slash, so find answers npos and substr
        // keeps the whole word.
        const std::string group = std::string(key).substr(0, std::string(key).find('/'));
        // The two monitor keys share a group, which is listed once.
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
    }
    return groups;
}

// The store must be installed in the services before this runs, and must outlive this object,
// which keeps only a reference.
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
    // No language removes the key rather than storing an empty text, so the next read finds no
    // override.
    if (language) store_.setValue(kLanguageKey, *language);
    else store_.remove(kLanguageKey);
}

std::optional<int> RememberedSettings::monitorRate() const {
    return boundedNumber(store_.value(kMonitorRateKey), 1, kMaxMonitorRate);
}

void RememberedSettings::setMonitorRate(int samplesPerSecond) {
    // A rate of 5000 is stored as 1000 and a rate of 0 as 1.
    store_.setValue(kMonitorRateKey, std::to_string(std::clamp(samplesPerSecond, 1, kMaxMonitorRate)));
}

std::optional<int> RememberedSettings::monitorWindowSeconds() const {
    return boundedNumber(store_.value(kMonitorWindowKey), 1, kMaxMonitorWindowSeconds);
}

void RememberedSettings::setMonitorWindowSeconds(int seconds) {
    store_.setValue(kMonitorWindowKey, std::to_string(std::clamp(seconds, 1, kMaxMonitorWindowSeconds)));
}

std::optional<RememberedPlan> RememberedSettings::checkupPlan() const {
    const auto text = store_.value(kCheckupPlanKey);
    return text ? planFromText(*text) : std::nullopt;
}

void RememberedSettings::setCheckupPlan(const RememberedPlan& plan) { store_.setValue(kCheckupPlanKey, planText(plan)); }

std::optional<std::string> RememberedSettings::headerFolder() const {
    auto folder = store_.value(kHeaderFolderKey);
    // A path as the folder panel gives it: absolute, of a sensible length.
    if (!folder || folder->empty() || folder->front() != '/' || folder->size() > kMaxFolderLength ||
        folder->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return folder;
}

void RememberedSettings::setHeaderFolder(const std::string& folder) { store_.setValue(kHeaderFolderKey, folder); }

std::optional<std::string> RememberedSettings::windowPlace(const std::string& window) const {
    // A name that is not plain never reaches the store; setWindowPlace ignores it in the same way,
    // without telling the caller.
    if (!isPlainName(window)) return std::nullopt;
    return store_.value(std::string(kWindowsGroup) + "/" + window);
}

void RememberedSettings::setWindowPlace(const std::string& window, const std::string& place) {
    if (isPlainName(window)) store_.setValue(std::string(kWindowsGroup) + "/" + window, place);
}

}  // namespace kestrel::app
