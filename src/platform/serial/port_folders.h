#pragma once
// The extra port folders: where the simulator and the tests plug ports in.

#include <optional>
#include <string>
#include <vector>

namespace kestrel::platform::serial {

// "$XDG_RUNTIME_DIR/kestrel/ports": the folder the simulator links its port into by
// default. Nothing when the runtime folder is not set.
std::optional<std::string> defaultPortFolder(const char* runtimeDir);

// The folders to scan and watch, in this order: those given on the command line,
// those in KESTREL_PORT_DIR (colon-separated), then the default folder. Relative
// folders are taken from `workingDir`; empty entries and repeats are dropped.
std::vector<std::string> portFolderList(const std::vector<std::string>& fromCommandLine, const char* environment,
                                        const char* runtimeDir, const std::string& workingDir);

}  // namespace kestrel::platform::serial
