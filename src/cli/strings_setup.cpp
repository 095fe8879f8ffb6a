#include "cli/strings_setup.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/services.h"
#include "platform/strings_file.h"

#ifndef KESTREL_SOURCE_RESOURCE_DIR
#define KESTREL_SOURCE_RESOURCE_DIR ""
#endif

namespace kestrel::cli {

namespace fs = std::filesystem;

namespace {

// The first of: $KESTREL_RESOURCE_DIR, <exe>/../share/kestrel (installed), the source
// tree's resources folder (run from the build folder).
std::string resourceFolder() {
    if (const char* env = std::getenv("KESTREL_RESOURCE_DIR"); env && *env) return env;
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path installed = exe.parent_path().parent_path() / "share" / "kestrel";
        if (fs::is_directory(installed / "strings", error)) return installed.string();
    }
    return KESTREL_SOURCE_RESOURCE_DIR;
}

}  // namespace

void installStringsTable() {
    const std::string language = platform::languageForLocale(platform::environmentLocale());
    auto table = platform::FileStringsTable::load(platform::stringsPath(resourceFolder(), language));
    platform::services().strings = std::make_shared<platform::FileStringsTable>(std::move(table));
}

}  // namespace kestrel::cli
