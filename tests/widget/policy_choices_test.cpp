// The editor's policy lists offer the register values that kestrel-cli and saved
// snapshots accept for the same settings: entry n stands for the value n, as many
// entries as the protocol's range holds.

#include <QComboBox>

#include "editor_fixture.h"
#include "protocol/parameter_map.h"
#include "protocol/setting_bounds.h"

namespace kestrel::widget_tests {
namespace {

TEST_F(EditorTest, PolicyListsOfferTheValuesTheCliAccepts) {
    for (int item : {2, 3, 4}) {
        auto* box = child<QComboBox>(protocol::parameterItem(item)->fieldKey);
        ASSERT_NE(box, nullptr);
        const auto range = protocol::settingRange(item);
        ASSERT_TRUE(range);
        EXPECT_EQ(range->minvalue, 0);
        ASSERT_EQ(box->count(), range->maxvalue + 1) << item;
        for (int n = 0; n < box->count(); ++n) {
            EXPECT_TRUE(box->itemText(n).startsWith(QString::number(n) + " ")) << item << ": " << box->itemText(n).toStdString();
        }
    }
}

}  // namespace
}  // namespace kestrel::widget_tests
