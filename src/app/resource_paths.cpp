#include "app/resource_paths.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/strings_file.h"

#ifndef KESTREL_SOURCE_RESOURCE_DIR
#define KESTREL_SOURCE_RESOURCE_DIR ""
#endif

namespace kestrel::app {

namespace fs = std::filesystem;

std::string resourceDir() {
    if (const char* env = std::getenv("KESTREL_RESOURCE_DIR"); env && *env) return env;
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path installed = exe.parent_path().parent_path() / "share" / "kestrel";
        if (fs::is_directory(installed / "strings", error)) return installed.string();
    }
    return KESTREL_SOURCE_RESOURCE_DIR;
}

bool isPlainLanguageName(const std::string& name) {
    return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
}

std::string chooseLanguage(const std::optional<std::string>& forced) {
    if (forced) {
        std::error_code error;
        const fs::path table = fs::path(resourceDir()) / "strings" / (*forced + ".lproj");
        if (isPlainLanguageName(*forced) && fs::is_directory(table, error)) return *forced;
        return platform::languageForLocale(*forced);
    }
    return platform::languageForLocale(platform::environmentLocale());
}

}  // namespace kestrel::app
