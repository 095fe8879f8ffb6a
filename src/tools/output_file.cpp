/*
 * Splits the path picked in the save panel into folder and name, completing the name on the way. A
 * path without a file name is refused before the split, an existing folder only once the final
 * name is known.
 */
#include "tools/output_file.h"

#include <filesystem>

#include "platform/text_format.h"

namespace kestrel::tools {

namespace fs = std::filesystem;

using platform::localized;

namespace {

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

OutputFile outputFileFor(const std::string& chosenPath) {
    OutputFile out;
    if (chosenPath.empty() || chosenPath.back() == '/') {
        out.error = localized("reason_no_file_name");
        return out;
    }
    const fs::path chosen(chosenPath);
    out.folder = chosen.parent_path().string();
    // A bare name such as "table" has no parent path; without "." path() would give "/table.h".
    if (out.folder.empty()) out.folder = ".";
    const std::string typed = chosen.filename().string();
    out.extensionAdded = !endsWith(typed, ".h");
    out.name = out.extensionAdded ? typed + std::string(".h") : typed;
    std::error_code ec;
    if (fs::is_directory(out.path(), ec)) out.error = localized("reason_is_folder");
    return out;
}

}  // namespace kestrel::tools
