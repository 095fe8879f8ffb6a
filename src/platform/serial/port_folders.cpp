/*
 * Builds the ordered list of port folders from three sources: it gathers the candidates first,
 * then brings each to one spelling and keeps its first occurrence.
 */
#include "platform/serial/port_folders.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace kestrel::platform::serial {

namespace fs = std::filesystem;

std::optional<std::string> defaultPortFolder(const char* runtimeDir) {
    if (!runtimeDir || !*runtimeDir) return std::nullopt;
    return (fs::path(runtimeDir) / "kestrel" / "ports").string();
}

std::vector<std::string> portFolderList(const std::vector<std::string>& fromCommandLine, const char* environment,
                                        const char* runtimeDir, const std::string& workingDir) {
    std::vector<std::string> given = fromCommandLine;
    if (environment) {
        std::istringstream in(environment);
        for (std::string part; std::getline(in, part, ':');) given.push_back(part);
    }
    if (auto folder = defaultPortFolder(runtimeDir)) given.push_back(*folder);

    std::vector<std::string> folders;
    for (const auto& folder : given) {
        if (folder.empty()) continue;
        fs::path path(folder);
        if (path.is_relative()) path = fs::path(workingDir) / path;
        // Works on the text alone, so the folder need not exist: from /home/u, "a/../sim/" becomes
        // /home/u/sim/, and the loop below cuts the last slash.
        std::string normal = path.lexically_normal().string();
        while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
        // Compared after normalising, so two spellings of a folder count once, at the earlier
        // place.
        if (std::find(folders.begin(), folders.end(), normal) == folders.end()) folders.push_back(normal);
    }
    return folders;
}

}  // namespace kestrel::platform::serial
