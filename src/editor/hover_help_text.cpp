/*
 * Finds the row under the pointer and builds its help text. One table serves both lookups:
 * hoverRowAt searches it by window position, hoverHelpKey indexes it by item number. hoverHelpFor
 * localizes a row's key and, for a status row, adds the current text from shared state.
 */
#include "editor/hover_help_text.h"

#include <iterator>

#include "platform/text_format.h"
#include "state/shared_state.h"

namespace kestrel::editor {

namespace {

constexpr double kRowLeft = 374, kRowRight = 619, kRowHeight = 25;

// The order matters: item n is entry n - 1, so moving a row changes the key that hoverHelpKey
// returns.
constexpr HoverRow kRows[] = {
    {618, "NoticeMsg_sid", nullptr},
    {589, "NoticeMsg_ack_policy", nullptr},
    {560, "NoticeMsg_alarm_led_policy", nullptr},
    {534, "NoticeMsg_torque_policy", nullptr},
    {505, "NoticeMsg_max_tempertaure", nullptr},
    {476, "NoticeMsg_min_voltage", nullptr},
    {447, "NoticeMsg_max_voltage", nullptr},
    {419, "NoticeMsg_max_load", nullptr},
    {392, "NoticeMsg_kp", nullptr},
    {363, "NoticeMsg_ki", nullptr},
    {334, "NoticeMsg_kd", nullptr},
    {305, "NoticeMsg_over_temperature", nullptr},
    {277, "NoticeMsg_over_voltage", nullptr},
    {249, "NoticeMsg_over_load", nullptr},
    {220, "NoticeMsg_calibration_angle", nullptr},
    {192, "NoticeMsg_status_error", "Error"},
    {164, "NoticeMsg_status_detail", "Detail"},
    {136, "NoticeMsg_present_voltage", nullptr},
    {107, "NoticeMsg_present_temperature", nullptr},
    {79, "NoticeMsg_present_load", nullptr},
};

}  // namespace

const HoverRow* hoverRowAt(double x, double yUp) {
    if (!(x > kRowLeft && x < kRowRight)) return nullptr;
    for (const auto& row : kRows) {
        // Both edges are excluded and the rows leave gaps: the row at 589 ends at 614 and the one
        // above starts at 618, so 616 finds nothing.
        if (yUp > row.lowerY && yUp < row.lowerY + kRowHeight) return &row;
    }
    return nullptr;
}

const char* hoverHelpKey(int item) {
    if (item < 1 || item > static_cast<int>(std::size(kRows))) return nullptr;
    return kRows[item - 1].helpKey;
}

bool insideContent(double x, double yUp) { return x > 0 && x < 1024 && yUp > 0 && yUp < 768; }

std::string hoverHelpFor(const HoverRow& row) {
    const std::string help = platform::localized(row.helpKey);
    if (!row.statusList) return help;
    const auto entry = state::ErrorMsgShowToMegView.find(row.statusList);
    // A list that is absent or empty leaves the plain help, without the extra newline.
    if (entry == state::ErrorMsgShowToMegView.end() || entry->second.empty()) return help;
    return help + entry->second + "\n";
}

}  // namespace kestrel::editor
