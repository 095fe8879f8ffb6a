/*
 * Settles on one folder by checking an environment variable, then the running executable's
 * location, then taking the caller's path.
 */
#include "platform/resource_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kestrel::platform {

namespace fs = std::filesystem;

std::string findResourceFolder(const std::string& sourceTreeFolder) {
    if (const char* env = std::getenv("KESTREL_RESOURCE_DIR"); env && *env) return env;
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        // An executable at /opt/k/bin/app gives /opt/k/share/kestrel, accepted only if its strings
        // subfolder exists.
        const fs::path installed = exe.parent_path().parent_path() / "share" / "kestrel";
        if (fs::is_directory(installed / "strings", error)) return installed.string();
    }
    return sourceTreeFolder;
}

}  // namespace kestrel::platform
