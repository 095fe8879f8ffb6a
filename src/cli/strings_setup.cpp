/*
 * Finds the resource folder and loads the strings table for the environment's language into the
 * shared services.
 */
#include "cli/strings_setup.h"

#include <memory>

#include "platform/resource_folder.h"
#include "platform/services.h"
#include "platform/strings_file.h"

#ifndef KESTREL_SOURCE_RESOURCE_DIR
// Lets resourceFolder compile when the build names no folder.
#define KESTREL_SOURCE_RESOURCE_DIR ""
#endif

namespace kestrel::cli {

std::string resourceFolder() { return platform::findResourceFolder(KESTREL_SOURCE_RESOURCE_DIR); }

void installStringsTable() {
    const std::string language = platform::languageForLocale(platform::environmentLocale());
    auto table = platform::FileStringsTable::load(platform::stringsPath(resourceFolder(), language));
    // Replaces the table in the shared services, so code that looks up texts through them needs
    // this call first.
    platform::services().strings = std::make_shared<platform::FileStringsTable>(std::move(table));
}

}  // namespace kestrel::cli
