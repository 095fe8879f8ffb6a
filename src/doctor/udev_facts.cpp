/*
 * Reads udev's side of a USB device from two sources: the text udevadm prints, and the rules files
 * in udev's folders. The udevadm text becomes a map of properties and a set of tags. Rules are
 * found by name with the overriding copy first, joined into whole lines, matched against the
 * device's ids and reduced to a few flags. The matching covers only the forms looked for here, not
 * udev's whole rule language.
 */
#include "doctor/udev_facts.h"

#include <fnmatch.h>

#include <algorithm>
#include <sstream>

namespace kestrel::doctor {

namespace {

std::string trimmed(std::string text) {
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    const auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Splits a list such as ":seat:uaccess:" at its colons; the empty pieces at both ends are dropped.
void addTagList(std::set<std::string>& tags, const std::string& list) {
    std::stringstream parts(list);
    for (std::string tag; std::getline(parts, tag, ':');) {
        if (!tag.empty()) tags.insert(tag);
    }
}

// The rules' lines with continuations joined and comments left out.
std::vector<std::string> ruleLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string joined;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.back() == '\\') {
            // The backslash goes and the next line is appended, so a rule spread over several
            // lines is matched as one. The comment test below therefore looks at the start of the
            // joined line.
            joined += line.substr(0, line.size() - 1);
            continue;
        }
        joined += line;
        const std::string rule = trimmed(joined);
        joined.clear();
        if (!rule.empty() && rule.front() != '#') lines.push_back(rule);
    }
    return lines;
}

// The value of `key=="..."` (or `key="..."` with `assign`) in a rule line; none
// when the line does not have the key.
std::optional<std::string> valueOf(const std::string& line, const std::string& key, const char* op) {
    // The opening quote is part of the search, so the operator must match exactly: looking for
    // key=" does not find key==", because a second equals sign stands where the quote should be.
    const std::string wanted = key + op + "\"";
    const auto at = line.find(wanted);
    if (at == std::string::npos) return std::nullopt;
    const auto start = at + wanted.size();
    const auto end = line.find('"', start);
    if (end == std::string::npos) return std::nullopt;
    return line.substr(start, end - start);
}

// udev's match: glob patterns, alternatives separated by '|'.
bool udevMatches(const std::string& patterns, const std::string& value) {
    std::stringstream parts(patterns);
    for (std::string pattern; std::getline(parts, pattern, '|');) {
        if (::fnmatch(pattern.c_str(), value.c_str(), 0) == 0) return true;
    }
    return false;
}

// A hexadecimal id as the kernel writes it into PRODUCT: lower case, no leading zeros.
std::string productPart(const std::string& hex) {
    std::string part = hex;
    std::transform(part.begin(), part.end(), part.begin(), [](unsigned char c) { return std::tolower(c); });
    // "0403" becomes "403", while "0000" has no other digit and becomes "0" rather than an empty
    // part.
    const auto first = part.find_first_not_of('0');
    return first == std::string::npos ? "0" : part.substr(first);
}

bool lineMatches(const std::string& line, const platform::serial::UsbDeviceInfo& usb) {
    const auto vendor = valueOf(line, "ATTRS{idVendor}", "==");
    const auto product = valueOf(line, "ATTRS{idProduct}", "==");
    // The pair of ids decides alone when the line has both; ENV{PRODUCT} is looked at only when
    // one of them is absent. A line with neither form does not match, however general it is.
    if (vendor && product) return udevMatches(*vendor, usb.vendorId) && udevMatches(*product, usb.productId);
    if (const auto pattern = valueOf(line, "ENV{PRODUCT}", "==")) {
        // Vendor 0403, product 6001 and release 0600 give "403/6001/600"; an empty release counts
        // as 0.
        const std::string value = productPart(usb.vendorId) + "/" + productPart(usb.productId) + "/" +
                                  productPart(usb.release.empty() ? "0" : usb.release);
        return udevMatches(*pattern, value);
    }
    return false;
}

}  // namespace

bool UdevDevice::ignoredByModemManager() const {
    const auto it = properties.find("ID_MM_DEVICE_IGNORE");
    return it != properties.end() && it->second == "1";
}

// Takes lines of one letter, a colon and a value, and passes over the rest. "E:
// TAGS=:seat:uaccess:" is stored as the property TAGS and also adds the tags seat and uaccess.
// Only the first equals sign separates key from value, so later ones stay in the value.
UdevDevice parseUdevadmInfo(const std::string& output) {
    UdevDevice device;
    std::stringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 3 || line[1] != ':') continue;
        const std::string value = trimmed(line.substr(2));
        if (line[0] == 'E') {
            const auto equals = value.find('=');
            if (equals == std::string::npos) continue;
            const std::string key = value.substr(0, equals);
            device.properties[key] = value.substr(equals + 1);
            if (key == "TAGS" || key == "CURRENT_TAGS") addTagList(device.tags, value.substr(equals + 1));
        } else if (line[0] == 'G' || line[0] == 'Q') {
            if (!value.empty()) device.tags.insert(value);
        }
    }
    return device;
}

std::optional<UdevDevice> askUdev(const platform::system::ProgramRunner& programs, const std::string& device) {
    const auto answer = programs.run({"udevadm", "info", "--query=all", "--name=" + device});
    if (!answer) return std::nullopt;
    // A device udev does not know is an answer too: it has no properties.
    return parseUdevadmInfo(answer->status == 0 ? answer->output : std::string());
}

const std::vector<std::string>& udevRulesFolders() {
    static const std::vector<std::string> folders = {"/etc/udev/rules.d", "/run/udev/rules.d",
                                                     "/usr/local/lib/udev/rules.d", "/usr/lib/udev/rules.d",
                                                     "/lib/udev/rules.d"};
    return folders;
}

std::vector<RulesFile> installedRules(const platform::system::FileTree& files,
                                      const std::function<bool(const std::string& name)>& wanted) {
    std::vector<RulesFile> found;
    std::set<std::string> names;
    for (const auto& folder : udevRulesFolders()) {
        for (const auto& name : files.list(folder).value_or(std::vector<std::string>{})) {
            // The length is checked first because size() - 6 is unsigned and would wrap round for
            // a shorter name.
            if (name.size() < 6 || name.compare(name.size() - 6, 6, ".rules") != 0 || !wanted(name)) continue;
            // The name is taken before the file is read, so a copy that cannot be read still hides
            // the later ones.
            if (!names.insert(name).second) continue;  // hidden by the copy found first
            const std::string path = folder + "/" + name;
            if (auto text = files.read(path)) found.push_back({path, std::move(*text)});
        }
    }
    return found;
}

// Effects add up over the matching lines: a flag once set stays set, whichever line set it.
RuleEffect ruleEffect(const std::string& rulesText, const platform::serial::UsbDeviceInfo& usb) {
    RuleEffect effect;
    for (const auto& line : ruleLines(rulesText)) {
        if (!lineMatches(line, usb)) continue;
        effect.matches = true;
        if (valueOf(line, "ENV{ID_MM_DEVICE_IGNORE}", "=") == "1") effect.ignoresModemManager = true;
        if (const auto tag = valueOf(line, "TAG", "+=")) effect.seatAccess = effect.seatAccess || *tag == "uaccess";
    }
    return effect;
}

}  // namespace kestrel::doctor
