// The editor's entry wiring on real widgets: Return in a setting field runs its check,
// typing in the position field moves the knob, a click on a command label runs its
// command without reaching the dial, and pointer moves over child widgets give hover
// help.

#include <QLabel>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include "editor/monitor_line.h"
#include "editor/window_coordinates.h"
#include "protocol/status_decoding.h"
#include "editor_fixture.h"

namespace kestrel::widget_tests {
namespace {

class EditorEntry : public EditorTest {
protected:
    void SetUp() override {
        services.strings->entries = {{"NoticeMsg_sid", "The servo's bus address."},
                                     {"NoticeMsg_status_error", "Status errors:"}};
        EditorTest::SetUp();
        editor->resize(1024, 768);
        editor->show();
        // Focus changes (and the edits they end) need an active window.
        QApplication::setActiveWindow(editor.get());
        port = attachPort();
    }

    // A pointer move (no button) over `widget`, at a window point of the editor (y up).
    void hover(QWidget* widget, double x, double yUp) {
        const QPoint inEditor(static_cast<int>(x), static_cast<int>(editor::flipY(yUp)));
        const QPointF local = widget->mapFrom(editor.get(), inEditor);
        QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QString notice() { return child<QTextEdit>("NoticeMSGview")->toPlainText(); }

    // Pixels of `label` as painted now within a few steps of `color`: its text is the
    // only thing on it painted near black or near white.
    static int textPixels(QLabel* label, QColor color) {
        const QImage image = label->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                        std::abs(pixel.blue() - color.blue()) < 90)
                    ++count;
            }
        }
        return count;
    }

    std::shared_ptr<platform::fakes::FakeSerialPort> port;
};

TEST_F(EditorEntry, ReturnInASettingFieldChecksItAndRestoresARefusedEntry) {
    auto* id = child<QLineEdit>("sID_value");
    id->setEnabled(true);
    state::textFieldValue["sID"] = "1";
    id->setFocus();
    QTest::keyClicks(id, "300");
    QTest::keyClick(id, Qt::Key_Return);
    ASSERT_EQ(services.alerts->shown.size(), 1u);
    EXPECT_EQ(id->text(), "1");

    id->clear();
    QTest::keyClicks(id, "42");
    QTest::keyClick(id, Qt::Key_Return);
    EXPECT_EQ(services.alerts->shown.size(), 1u);
    EXPECT_EQ(id->text(), "42");
}

TEST_F(EditorEntry, TextsTheServoPutInAreNotCheckedAndAClickInAndOutSendsNothing) {
    state::CanUseKestrel = "true";
    auto* maxTemp = child<QLineEdit>("MaxTemp_value");
    maxTemp->setEnabled(true);
    maxTemp->setText("254");  // as a read reply puts it in
    maxTemp->setFocus();
    QTest::keyClick(maxTemp, Qt::Key_Return);
    child<QLineEdit>("angle")->setFocus();  // the position field is empty
    maxTemp->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), maxTemp);
    EXPECT_TRUE(services.alerts->shown.empty());
    EXPECT_TRUE(port->written.empty()) << "leaving the position field without typing never moves the servo";

    auto* angle = child<QLineEdit>("angle");
    angle->setFocus();
    QTest::keyClicks(angle, "300");
    maxTemp->setFocus();
    ASSERT_EQ(port->written.size(), 1u);
    EXPECT_EQ(port->written[0][2], 0x96);
    EXPECT_TRUE(services.log->contains("BeginEditing=3"));
    EXPECT_TRUE(services.log->contains("EndEditing=300"));
}

TEST_F(EditorEntry, TheKnobNeverRestsOnATypedPositionThatWasNotSent) {
    state::CanUseKestrel = "true";
    auto* angle = child<QLineEdit>("angle");
    auto* caption = child<QLabel>("position");
    editor->UpdateMotorValue(100);
    const QPointF at100 = editor->knobOrigin();

    // A press outside the dial, then back into the field: the typed position is sent.
    QTest::mouseClick(caption, Qt::LeftButton);
    ASSERT_EQ(editor->TextMouseFlag, "MouseDown");
    angle->setFocus();
    angle->selectAll();
    QTest::keyClicks(angle, "500");
    QTest::keyClick(angle, Qt::Key_Return);
    ASSERT_EQ(port->written.size(), 1u);
    EXPECT_EQ(port->written[0][2], 0x96);
    EXPECT_EQ(port->written[0][3] * 256 + port->written[0][4], 500);
    const QPointF at500 = editor->knobOrigin();
    EXPECT_NE(at500, at100);

    // A press outside the dial while the field keeps the focus: the commit is
    // ignored and the knob goes back to the position last sent.
    angle->selectAll();
    QTest::keyClicks(angle, "700");
    EXPECT_NE(editor->knobOrigin(), at500);
    QTest::mouseClick(caption, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), angle);
    QTest::keyClick(angle, Qt::Key_Return);
    EXPECT_EQ(port->written.size(), 1u);
    EXPECT_EQ(editor->knobOrigin(), at500);

    // A commit refused by the position alert: the knob followed "80" and goes back.
    angle->selectAll();
    QTest::keyClicks(angle, "80");
    EXPECT_NE(editor->knobOrigin(), at500);
    QTest::keyClicks(angle, "x");
    services.alerts->shown.clear();
    QTest::keyClick(angle, Qt::Key_Return);
    EXPECT_EQ(services.alerts->shown.size(), 1u) << "the commit's position alert";
    EXPECT_EQ(port->written.size(), 1u);
    EXPECT_EQ(editor->knobOrigin(), at500);
}

TEST_F(EditorEntry, TypingAPositionMovesTheKnobAndAnOutOfRangeTextAlertsAtOnce) {
    auto* angle = child<QLineEdit>("angle");
    angle->setFocus();
    const QPointF before = editor->knobOrigin();
    QTest::keyClicks(angle, "102");
    EXPECT_NE(editor->knobOrigin(), before);
    EXPECT_TRUE(services.alerts->shown.empty());
    QTest::keyClicks(angle, "4");
    ASSERT_EQ(services.alerts->shown.size(), 1u) << "the fourth keystroke of 1024";
    EXPECT_EQ(services.alerts->shown[0].informative, "Please enter 0~1023 integer.");
    EXPECT_TRUE(port->written.empty()) << "typing never sends";
}

TEST_F(EditorEntry, ClickingACommandLabelRunsItsCommandAndNeverReachesTheDial) {
    auto* relax = child<QLabel>("relax");
    QTest::mouseClick(relax, Qt::LeftButton);
    ASSERT_EQ(port->written.size(), 1u);
    EXPECT_EQ(port->written[0][2], 0x93);
    EXPECT_EQ(editor->TextMouseFlag, "") << "the press stayed with the label";
    EXPECT_FALSE(services.log->contains("Other Area"));
    EXPECT_GT(textPixels(relax, Qt::black), 20) << "flashed black";
    EXPECT_EQ(textPixels(relax, Qt::white), 0);
    services.timers->advance(0.1);
    EXPECT_EQ(textPixels(relax, Qt::black), 0);
    EXPECT_GT(textPixels(relax, Qt::white), 20) << "white again after the reset";
}

TEST_F(EditorEntry, TheLabelFlashOutlivesTheEditorsSheetAppliedAgain) {
    auto* read = child<QLabel>("read");
    const QImage before = read->grab().toImage();
    QTest::mouseClick(read, Qt::LeftButton);
    editor->setStyleSheet(editor->styleSheet());
    services.timers->advance(0.1);
    EXPECT_EQ(read->grab().toImage(), before) << "the reset shows the label as the sheet draws it";
    QTest::mouseClick(read, Qt::LeftButton);
    EXPECT_GT(textPixels(read, Qt::black), 20) << "the next click flashes again";
    services.timers->advance(0.1);
    EXPECT_EQ(read->grab().toImage(), before);
}

TEST_F(EditorEntry, PointerMovesOverChildWidgetsGiveHoverHelp) {
    auto* caption = child<QLabel>("sid");
    hover(caption, 400, 630);
    EXPECT_EQ(notice(), "The servo's bus address.");
    EXPECT_EQ(child<QTextEdit>("NoticeMSGview")->font().pointSize(), 18);

    // Over the gap between two rows and over other widgets the text stays.
    hover(editor.get(), 500, 616);
    hover(child("NoticeMSGview"), 100, 400);
    EXPECT_EQ(notice(), "The servo's bus address.");

    state::ErrorMsgShowToMegView["Error"] = "\n---\n1. Too hot\n";
    hover(child("StatusError_value"), 560, 200);
    EXPECT_EQ(notice(), "Status errors:\n---\n1. Too hot\n\n");
}

TEST_F(EditorEntry, TheStatusListsSeparatorLineFitsTheNoticeViewOnOneLine) {
    services.strings->entries["StatusErrorMsg0"] = "Voltage out of range";
    state::ErrorMsgShowToMegView["Error"] = protocol::statusErrorList(0x01).list;
    hover(child("StatusError_value"), 560, 200);
    EXPECT_NE(editor->str.find(protocol::kStatusListSeparator), std::string::npos) << "the list stays as decoded";

    auto* notice = child<QTextEdit>("NoticeMSGview");
    // "Status errors:", the separator, "1. ...": one block per line.
    const QTextBlock separator = notice->document()->findBlockByNumber(1);
    ASSERT_TRUE(separator.isValid());
    ASSERT_GE(separator.text().size(), 20) << separator.text().toStdString();
    EXPECT_EQ(separator.text().count('-'), separator.text().size());
    notice->document()->documentLayout()->blockBoundingRect(separator);
    EXPECT_EQ(separator.layout()->lineCount(), 1) << "the separator wraps";
    EXPECT_EQ(notice->document()->findBlockByNumber(2).text(), "1. Voltage out of range");
}

TEST_F(EditorEntry, TheMonitorsShowTheStartAndEndOfALongFrame) {
    auto* rx = child<editor::MonitorLine>("RXcmd");
    const QString frame = "RX: 255 7 145 20 0 4 254 ff 07 91 14 00 04 fe";
    rx->setText(frame);
    const QString shown = rx->shownText();
    EXPECT_NE(shown, frame);
    EXPECT_TRUE(shown.startsWith("RX: 255 7 145")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("04 fe")) << shown.toStdString();
    EXPECT_LE(rx->fontMetrics().horizontalAdvance(shown), rx->width());
    EXPECT_EQ(rx->text(), frame);
    EXPECT_EQ(rx->toolTip(), frame);

    rx->setText("RX: 255 3 254 ff 03 fe");
    EXPECT_EQ(rx->shownText(), rx->text()) << "a frame that fits is shown as it is";
}

}  // namespace
}  // namespace kestrel::widget_tests
