/*
 * Walks one folder, without entering its subfolders, and collects the entry names that end in
 * ".h".
 */
#include "tools/header_listing.h"

#include <filesystem>

namespace kestrel::tools {

namespace fs = std::filesystem;

HeaderListing listHeaderFiles(const std::string& folder) {
    HeaderListing listing;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= 2 && name.compare(name.size() - 2, 2, ".h") == 0) listing.names.push_back(name);
    }
    if (ec) {
        // An error in the middle of the walk drops the names found so far, so a partial list does
        // not pass for a whole one.
        listing.names.clear();
        listing.error = ec.message();
    }
    return listing;
}

}  // namespace kestrel::tools
