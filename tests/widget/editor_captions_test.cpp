// Captions and fonts: on every layout pass the title and the 31 captions take their
// texts from the strings table, and their font the size the table gives.

#include <QFontDatabase>
#include <QLabel>
#include <QResizeEvent>

#include "editor/hover_help_text.h"
#include "editor_fixture.h"

namespace kestrel::widget_tests {
namespace {

// Caption field -> strings-table key, in the order they are set.
const std::pair<const char*, const char*> kCaptions[] = {
    {"setting_list", "setting_list"},       {"motor_parameter", "motor_parameter"},
    {"value_setting", "value_setting"},     {"sid", "sid"},
    {"ack_policy", "ack_policy"},           {"alarm_led_policy", "alarm_led_policy"},
    {"torque_policy", "torque_policy"},     {"max_temperature", "max_tempertaure"},
    {"min_volt", "min_voltage"},            {"max_volt", "max_voltage"},
    {"max_load", "max_load"},               {"kp", "kp"},
    {"ki", "ki"},                           {"kd", "kd"},
    {"over_temperature", "over_temperature"}, {"over_volt", "over_voltage"},
    {"over_load", "over_load"},             {"calibretion_angle", "calibration_angle"},
    {"status_error", "status_error"},       {"status_detail", "status_detail"},
    {"present_volt", "present_voltage"},    {"present_temperature", "present_temperature"},
    {"present_load", "present_load"},       {"motor_tarn", "motor_tarn"},
    {"position", "position"},               {"relax", "relax"},
    {"capture", "capture"},                 {"motor_set", "motor_set"},
    {"detail_about", "detail_about"},       {"read", "read"},
    {"detail_set", "detail_set"},
};

// Works on the labels of the editor that EditorTest provides. Texts and font size are taken from
// the strings table during a layout pass, so a test changes the table first and then calls
// layoutPass to see the effect.
class CaptionsTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Filled by key, since field and key differ in some rows: min_volt reads min_voltage. The
        // key is part of the text, so a label with the wrong entry shows which one it took.
        for (const auto& [field, key] : kCaptions) services.strings->entries[key] = std::string("text of ") + key;
        services.strings->entries["kestrel"] = "Kestrel Title";
    }
    void layoutPass() {
        // Old and new size are equal and sendEvent delivers at once, so a pass runs without a real
        // change of size or a turn of the event loop.
        QResizeEvent resize(QSize(1024, 768), QSize(1024, 768));
        QApplication::sendEvent(editor.get(), &resize);
    }
    double systemSize() const { return QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF(); }
};

TEST_F(CaptionsTest, EachRowCaptionLiesInsideItsHoverBand) {
    // Captions 4 to 23 head the twenty rows of hover help, top down; a row's help key
    // is its caption's key behind "NoticeMsg_".
    for (std::size_t i = 3; i < 23; ++i) {
        // Counted from zero, 3 is sid and 22 is present_load.
        const auto& [field, key] = kCaptions[i];
        const QRect frame = child<QLabel>(field)->geometry();
        // Qt measures y down from the top, the hover rows up from the bottom of a window 768 high.
        // A frame at y 100 with height 20 spans 648 to 668 here.
        const double bottomUp = 768 - (frame.y() + frame.height());
        const double topUp = 768 - frame.y();
        const editor::HoverRow* row = editor::hoverRowAt(frame.center().x(), (bottomUp + topUp) / 2);
        ASSERT_NE(row, nullptr) << field;
        EXPECT_EQ(std::string(row->helpKey), std::string("NoticeMsg_") + key) << field;
        EXPECT_GE(bottomUp, row->lowerY) << field;
        // A band counts as 25 high: one that starts at 645 ends at 670 and holds a caption from
        // 648 to 668.
        EXPECT_LE(topUp, row->lowerY + 25) << field;
        EXPECT_GE(frame.x(), 374) << field;
        EXPECT_LE(frame.x() + frame.width(), 619) << field;
    }
}

TEST_F(CaptionsTest, EveryLayoutPassSetsTheTitleAndAllCaptions) {
    editor->show();
    EXPECT_EQ(editor->windowTitle(), "Kestrel Title");
    for (const auto& [field, key] : kCaptions) EXPECT_EQ(child<QLabel>(field)->text().toStdString(), std::string("text of ") + key) << field;

    // Texts changed in between last only until the next pass (a resize here).
    child<QLabel>("relax")->setText("changed");
    // The table changes as well as the label, which shows that the pass reads the table anew and
    // does not restore a remembered text.
    services.strings->entries["relax"] = "Relax now";
    layoutPass();
    EXPECT_EQ(child<QLabel>("relax")->text(), "Relax now");

    // A key the table lacks shows as the key itself.
    services.strings->entries.erase("kestrel");
    services.strings->entries.erase("position");
    // A layout request has to cause the same full pass as the resize above.
    QEvent request(QEvent::LayoutRequest);
    QApplication::sendEvent(editor.get(), &request);
    EXPECT_EQ(editor->windowTitle(), "kestrel");
    EXPECT_EQ(child<QLabel>("position")->text(), "position");
}

TEST_F(CaptionsTest, FontSizeIsTheLeadingNumberOfTheFontsizeText) {
    const struct {
        std::optional<std::string> text;
        double expected;  // 0: the system font's own size
    } cases[] = {{"13.5", 13.5}, {"12pt", 12}, {"9", 9}, {"big", 0}, {std::nullopt, 0}, {"-4", 0}};
    // "12pt" gives 12 because reading stops at the first character that is not part of the number.
    // "big" has no leading number and -4 is not above zero, so both fall back to the system size,
    // as a missing entry does.
    for (const auto& c : cases) {
        // Entries last from one row to the next, so the row without a text has to erase what the
        // row before it stored.
        if (c.text) services.strings->entries["fontsize"] = *c.text;
        else services.strings->entries.erase("fontsize");
        layoutPass();
        const double expected = c.expected > 0 ? c.expected : systemSize();
        for (const auto& [field, key] : kCaptions) {
            const QFont font = child<QLabel>(field)->font();
            EXPECT_DOUBLE_EQ(font.pointSizeF(), expected) << c.text.value_or("(none)") << " " << field;
            EXPECT_EQ(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        }
    }
}

TEST_F(CaptionsTest, TheWindowShowsTheEditorsTitle) {
    QWidget window;
    editor->setParent(&window);
    editor->show();
    layoutPass();
    EXPECT_EQ(window.windowTitle(), "Kestrel Title");
    // The window would delete its children when it leaves scope, but the editor belongs to the
    // fixture's smart pointer. Without this it would be deleted twice.
    editor->setParent(nullptr);
}

}  // namespace
}  // namespace kestrel::widget_tests
