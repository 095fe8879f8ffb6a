#pragma once
// Where the converter writes: the file the user named in the save panel, with ".h"
// added when the name does not already end in it.

#include <string>

namespace kestrel::tools {

struct OutputFile {
    std::string folder;  // the folder that holds the file
    std::string name;    // the file's name, ending in ".h"
    std::string error;   // why the choice cannot be written to; empty when it can
    // True when ".h" was added to the name typed: the save panel then asked about
    // replacing a file of the name typed, not this one.
    bool extensionAdded = false;

    std::string path() const { return folder + "/" + name; }
};

// Resolves the path chosen in the save panel. A path that ends in "/" or names an
// existing folder is refused rather than taken for a file.
OutputFile outputFileFor(const std::string& chosenPath);

}  // namespace kestrel::tools
