#pragma once
// The whole text of a file the CLI wrote (empty when it cannot be read).

#include <fstream>
#include <sstream>
#include <string>

namespace kestrel::test {

inline std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace kestrel::test
