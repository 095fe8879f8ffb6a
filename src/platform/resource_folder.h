#pragma once
// Where the program's resources (strings tables, images) are found, the same way for
// every program of the project.

#include <string>

namespace kestrel::platform {

// The first of: $KESTREL_RESOURCE_DIR; <exe>/../share/kestrel when it holds the
// strings tables (an installed program); `sourceTreeFolder`, the source tree's
// resources folder (a program run from the build folder).
std::string findResourceFolder(const std::string& sourceTreeFolder);

}  // namespace kestrel::platform
