// The editor's policy lists offer the register values that kestrel-cli and saved
// snapshots accept for the same settings: entry n stands for the value n, as many
// entries as the protocol's range holds.

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>

#include <algorithm>

#include "editor_fixture.h"
#include "protocol/parameter_map.h"
#include "platform/text_format.h"
#include "protocol/setting_bounds.h"
#include "state/shared_state.h"

namespace kestrel::widget_tests {
namespace {

using platform::localized;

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

// The lists open as wide as their longest entry ("1 Reply to read and status commands"
// whole, not "1 Rep…mands"), and a box closed on a bare value as the servo's reply
// sets it shows that value's short meaning beside it, while its text, which Write
// sends, stays the bare value.
TEST_F(EditorTest, PolicyBoxesShowWhatTheirValuesMean) {
    editor->resize(1024, 768);
    editor->show();
    const std::pair<const char*, std::string> boxes[] = {
        {"ACK_value", "ack_policy_"}, {"AlarmLED_value", "alarm_led_policy_"}, {"Torque_value", "torque_policy_"}};
    for (const auto& [key, choiceKey] : boxes) {
        SCOPED_TRACE(key);
        auto* box = child<QComboBox>(key);
        ASSERT_NE(box, nullptr);
        box->showPopup();
        int widest = 0;
        for (int n = 0; n < box->count(); ++n) {
            widest = std::max(widest, box->view()->fontMetrics().horizontalAdvance(box->itemText(n)));
        }
        EXPECT_GE(box->view()->viewport()->width(), widest);
        box->hidePopup();

        auto* meaning = box->findChild<QLabel*>(QString(key) + "_meaning");
        ASSERT_NE(meaning, nullptr);
        auto* view = state::ObjectDictionaryArray.find(key);
        ASSERT_NE(view, nullptr);
        struct Case {
            std::string text;
            bool hint;
        } cases[] = {{"1", true}, {"", false}, {box->itemText(0).toStdString(), false}, {"7", false}, {"0", true}};
        for (const auto& c : cases) {
            view->setText(c.text);
            EXPECT_EQ(box->currentText().toStdString(), c.text);
            EXPECT_EQ(meaning->isVisible(), c.hint) << "'" << c.text << "'";
            if (!c.hint) continue;
            const QString full = QString::fromStdString(localized(choiceKey + c.text + "_short"));
            EXPECT_EQ(meaning->text(), meaning->fontMetrics().elidedText(full, Qt::ElideRight, meaning->width()));
            // Beside the value, inside the box.
            const QRect inBox(meaning->mapTo(box, QPoint(0, 0)), meaning->size());
            EXPECT_TRUE(box->rect().contains(inBox));
            EXPECT_GT(inBox.left(), box->lineEdit()->fontMetrics().horizontalAdvance(QString::fromStdString(c.text)));
        }
    }
}

}  // namespace
}  // namespace kestrel::widget_tests
