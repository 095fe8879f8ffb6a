/*
 * Loads the texts the program shows, from a file if possible and otherwise from the English
 * resource. A fallback is recorded in the result by the path that failed, which a caller can pass
 * on to the modal alert; loading itself shows nothing.
 */
#include "app/builtin_strings.h"

#include <QFile>

#include "platform/services.h"
#include "platform/strings_file.h"

// The resource lives in a static library: register it before the first lookup.
static void initBuiltInStrings() { Q_INIT_RESOURCE(builtin_strings); }

namespace kestrel::app {

namespace {
const char* const kBuiltInEnglish = ":/strings/en.lproj/Localizable.strings";
}

std::string builtInEnglishStrings() {
    initBuiltInStrings();
    QFile file(kBuiltInEnglish);
    // A resource that cannot be opened gives an empty text, not an error.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

LoadedStrings loadStringsTable(const std::string& path) {
    if (auto table = platform::FileStringsTable::read(path)) {
        return {std::make_shared<platform::FileStringsTable>(std::move(*table)), std::nullopt};
    }
    auto parsed = platform::parseStringsText(builtInEnglishStrings());
    // Returning the path marks the fallback; a table read from the file leaves this member empty.
    return {std::make_shared<platform::FileStringsTable>(std::move(parsed.entries)), path};
}

void reportUnreadableStrings(const std::string& path) {
    platform::services().alerts->runModal(
        {"Strings Table Missing",
         "The strings file " + path + " could not be read. The built-in English texts are shown instead.",
         {"OK"}});
}

}  // namespace kestrel::app
