/*
 * Finds the resource folder at run time and picks from it the strings table for the program's
 * language. A language asked for by hand is first tried as a table's folder name and then read as
 * a locale name; without one the environment's locale decides. The check of a typed name lists the
 * tables from disk on each call, so it judges by what is there at that moment.
 */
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

std::vector<std::string> stringsTables() {
    std::vector<std::string> tables;
    std::error_code error;
    // A strings folder that is missing or cannot be opened gives an empty list, as the error code
    // keeps the iterator's constructor from throwing.
    for (const auto& entry : fs::directory_iterator(fs::path(resourceDir()) / "strings", error)) {
        const fs::path name = entry.path().filename();
        if (name.extension() == ".lproj" && entry.is_directory(error)) tables.push_back(name.stem().string());
    }
    std::sort(tables.begin(), tables.end());
    return tables;
}

namespace {

// The language a table or locale name is of: "zh" for "zh-Hant" and "zh_TW.UTF-8".
std::string languagePart(const std::string& name) {
    // Without a separator find_first_of gives npos and substr keeps the whole name; "_TW" gives an
    // empty language.
    std::string language = name.substr(0, name.find_first_of("-_.@"));
    std::transform(language.begin(), language.end(), language.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return language;
}

}  // namespace

std::optional<std::string> languageProblem(const std::string& name) {
    if (name == "system") return std::nullopt;
    const auto tables = stringsTables();
    const std::string language = languagePart(name);
    const bool aLanguage = !language.empty() && std::all_of(language.begin(), language.end(), [](unsigned char c) {
        return std::isalpha(c);
    });
    const bool served = std::any_of(tables.begin(), tables.end(), [&](const std::string& table) {
        // A name passes as the exact table or by its language: "en_GB" becomes "en" and matches
        // the table "en".
        return (table == name && isPlainLanguageName(name)) || (aLanguage && languagePart(table) == language);
    });
    if (served) return std::nullopt;
    std::string list;
    for (const auto& table : tables) list += (list.empty() ? "" : ", ") + table;
    return "no strings table '" + name + "' (there are: " + list + ")";
}

std::string chooseLanguage(const std::optional<std::string>& forced) {
    if (forced) {
        std::error_code error;
        const fs::path table = fs::path(resourceDir()) / "strings" / (*forced + ".lproj");
        // The name is tested first, so that one with a '/' or a dot in it is not looked up on
        // disk.
        if (isPlainLanguageName(*forced) && fs::is_directory(table, error)) return *forced;
        return platform::languageForLocale(*forced);
    }
    return platform::languageForLocale(platform::environmentLocale());
}

}  // namespace kestrel::app
