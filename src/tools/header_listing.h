#pragma once
// The names of the ".h" files in one folder.

#include <string>
#include <vector>

namespace kestrel::tools {

struct HeaderListing {
    std::vector<std::string> names;  // in the order the file system lists them
    std::string error;               // why the folder could not be listed; empty if it could
};

// Entry names that end in ".h", in directory order. A folder that is missing or
// cannot be read gives no names and the reason.
HeaderListing listHeaderFiles(const std::string& folder);

}  // namespace kestrel::tools
