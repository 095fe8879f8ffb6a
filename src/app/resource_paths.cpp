#include "app/resource_paths.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/resource_folder.h"
#include "platform/strings_file.h"

#ifndef KESTREL_SOURCE_RESOURCE_DIR
#define KESTREL_SOURCE_RESOURCE_DIR ""
#endif

namespace kestrel::app {

namespace fs = std::filesystem;

std::string resourceDir() { return platform::findResourceFolder(KESTREL_SOURCE_RESOURCE_DIR); }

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
