/*
 * Answers questions about users and groups from the text of the two files, read once on
 * construction. Lookups scan for the first line whose colon-separated field equals the wanted
 * value, comparing ids as text. A file that cannot be read counts as empty, so names fall back to
 * numbers and memberships to false.
 */
#include "doctor/group_database.h"

#include <sstream>
#include <vector>

namespace kestrel::doctor {

namespace {

std::vector<std::string> fieldsOf(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    // getline yields no field after a final separator, so "a:b:" would give two; this adds the
    // empty third.
    if (!line.empty() && line.back() == separator) fields.emplace_back();
    return fields;
}

std::string field(const std::string& entry, std::size_t index) {
    const auto fields = fieldsOf(entry, ':');
    return index < fields.size() ? fields[index] : std::string();
}

}  // namespace

GroupDatabase::GroupDatabase(const platform::system::FileTree& files)
    : passwd_(files.read("/etc/passwd").value_or("")), group_(files.read("/etc/group").value_or("")) {}

std::optional<std::string> GroupDatabase::entryWhere(const std::string& file, std::size_t index,
                                                     const std::string& value) const {
    std::stringstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Blank lines and comments are skipped before any field is compared.
        if (!line.empty() && line.front() != '#' && field(line, index) == value) return line;
    }
    return std::nullopt;
}

std::string GroupDatabase::groupName(unsigned gid) const {
    const auto entry = entryWhere(group_, 2, std::to_string(gid));
    return entry ? field(*entry, 0) : std::to_string(gid);
}

std::string GroupDatabase::userName(unsigned uid) const {
    const auto entry = entryWhere(passwd_, 2, std::to_string(uid));
    return entry ? field(*entry, 0) : std::to_string(uid);
}

bool GroupDatabase::isMember(const std::string& user, unsigned gid) const {
    // A user's primary group is field 3 of the passwd line and need not list the user in the group
    // file, so it is checked first.
    if (const auto account = entryWhere(passwd_, 0, user); account && field(*account, 3) == std::to_string(gid)) {
        return true;
    }
    const auto group = entryWhere(group_, 2, std::to_string(gid));
    if (!group) return false;
    for (const auto& member : fieldsOf(field(*group, 3), ',')) {
        if (member == user) return true;
    }
    return false;
}

}  // namespace kestrel::doctor
