// The editor and kestrel-cli refuse setting values by one bounds table: at every
// setting's min-1, min, max and max+1 they agree, and the CLI's refusal quotes the
// editor's range text.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "cli/setting_check.h"
#include "editor/setting_validation.h"
#include "platform/fakes/fakes.h"
#include "protocol/setting_bounds.h"

namespace kestrel {
namespace {

// Feeds the same text to editor::checkValue and cli::checkSetting and compares the verdicts,
// taking the edges from typedSettingBounds. The editor reports acceptance by an empty message, the
// CLI by a filled accepted field, with its reason in refusal. Policy items are tested apart, since
// their range comes from a count of choices, and the last test covers the form of the number
// rather than its size.
TEST(SharedBounds, EditorAndCliAgreeAtEveryEdge) {
    platform::resetServices();
    // The fifteen setting items less the three policies, 2, 3 and 4. The check also keeps the loop
    // from passing on an empty table.
    ASSERT_EQ(protocol::typedSettingBounds().size(), 12u);
    for (const auto& row : protocol::typedSettingBounds()) {
        // The bounds are widened to 64 bits before 1 is taken off or added, so the step past an
        // edge cannot overflow.
        for (const std::int64_t value : {std::int64_t{row.minvalue} - 1, std::int64_t{row.minvalue},
                                         std::int64_t{row.maxvalue}, std::int64_t{row.maxvalue} + 1}) {
            const std::string text = std::to_string(value);
            const bool editorAccepts = editor::checkValue(text, row.minvalue, row.maxvalue, row.cal).empty();
            const auto cli = cli::checkSetting(row.item, text);
            EXPECT_EQ(cli.accepted.has_value(), editorAccepts) << row.identifier << " " << text;
            // Agreement alone would also hold if both sides were wrong in the same way, so the
            // verdict is compared with the row itself.
            EXPECT_EQ(editorAccepts, value >= row.minvalue && value <= row.maxvalue) << row.identifier << " " << text;
            if (!cli.accepted) {
                EXPECT_NE(cli.refusal.find(fmt::format("Setting_value_is_out_of_range{}~{}", row.minvalue, row.maxvalue)),
                          std::string::npos)
                    << cli.refusal;
            }
        }
    }
}

TEST(SharedBounds, PoliciesTakeTheirListPositions) {
    // Pairs of item and number of choices. Positions count from 0, so item 2 with three choices
    // takes 0 to 2 and refuses 3.
    for (const auto& [item, count] : {std::pair{2, 3}, std::pair{3, 2}, std::pair{4, 2}}) {
        EXPECT_EQ(protocol::settingRange(item)->maxvalue, count - 1);
        EXPECT_FALSE(cli::checkSetting(item, "-1").accepted);
        EXPECT_TRUE(cli::checkSetting(item, "0").accepted);
        EXPECT_TRUE(cli::checkSetting(item, std::to_string(count - 1)).accepted);
        EXPECT_FALSE(cli::checkSetting(item, std::to_string(count)).accepted);
    }
    for (int item = 16; item <= 20; ++item) EXPECT_FALSE(cli::checkSetting(item, "0").accepted) << item;
}

TEST(SharedBounds, CliTakesOnlyWholeNumbers) {
    // "+5", " 5", "5 " and "5.0" all stand for 5, which item 15 would accept, so it is their form
    // that gets them refused. The last text is too long for a 64-bit integer.
    for (const char* text : {"", "+5", " 5", "5 ", "5.0", "12-3", "-", "0x10", "99999999999999999999999"}) {
        EXPECT_FALSE(cli::checkSetting(15, text).accepted) << text;
    }
    EXPECT_EQ(cli::checkSetting(15, "-20").accepted->value, -20);
}

}  // namespace
}  // namespace kestrel
