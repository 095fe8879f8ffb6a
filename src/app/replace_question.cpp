/*
 * Asks with an alert before a save overwrites a file that already exists, and lets the save go
 * ahead unasked when the path is free.
 */
#include "app/replace_question.h"

#include <filesystem>

#include "platform/alert.h"
#include "platform/services.h"
#include "platform/text_format.h"

namespace kestrel::app {

using platform::localized;

bool mayReplace(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return true;
    platform::Alert question{localized("snapshot_replace_question"), path,
                             {localized("snapshot_replace"), localized("Cancel")}};
    // Buttons count from zero here, so 1 is Cancel, the second in the list.
    question.defaultButton = 1;
    return platform::services().alerts->runModal(question) == platform::kAlertFirstButton;
}

}  // namespace kestrel::app
