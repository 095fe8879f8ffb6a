// Alerts as real message boxes: the icon each kind carries, Escape as the last
// button, and a mnemonic on every button.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/qt/qt_alert_presenter.h"
#include "platform/qt/qt_mnemonic.h"

namespace kestrel::widget_tests {
namespace {

using platform::AlertIcon;

// Runs `alert`, hands the open box to `inspect` and closes it with `key`.
int runAndPress(const platform::Alert& alert, const std::function<void(QMessageBox&)>& inspect,
                Qt::Key key = Qt::Key_Escape) {
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        inspect(*box);
        inspected = true;
        QTest::keyClick(box, key);
    });
    const int answer = platform::QtAlertPresenter().runModal(alert);
    EXPECT_TRUE(inspected);
    return answer;
}

TEST(QtAlerts, CarryTheirIconAndCloseWithEscapeAsTheLastButton) {
    struct Case {
        platform::Alert alert;
        QMessageBox::Icon icon;
        QStringList titles;
        int answer;
    };
    const Case cases[] = {
        {{"Written", "", {"OK"}, AlertIcon::Information}, QMessageBox::Information, {"&OK"}, 1000},
        {{"Error", "Out of range", {"Confirm"}}, QMessageBox::Warning, {"&Confirm"}, 1000},
        {{"Question", "", {"Yes", "Cancel", "Later"}}, QMessageBox::Warning, {"&Yes", "&Cancel", "&Later"}, 1002},
        {{"錯誤", "", {"確認", "取消"}}, QMessageBox::Warning, {"確認(&1)", "取消(&2)"}, 1001},
    };
    for (const auto& c : cases) {
        const int answer = runAndPress(c.alert, [&](QMessageBox& box) {
            EXPECT_EQ(box.icon(), c.icon) << c.alert.message;
            QStringList titles;
            for (QAbstractButton* button : box.buttons()) titles << button->text();
            for (const QString& title : c.titles) EXPECT_TRUE(titles.contains(title)) << title.toStdString();
        });
        EXPECT_EQ(answer, c.answer) << c.alert.message;
    }
}

TEST(QtAlerts, ReturnPressesTheDefaultButton) {
    for (const std::size_t defaultButton : {0u, 1u}) {
        platform::Alert question{"Delete /tmp/a.h?", "", {"Delete", "Cancel"}};
        question.defaultButton = defaultButton;
        const int answer = runAndPress(question, [](QMessageBox&) {}, Qt::Key_Return);
        EXPECT_EQ(answer, platform::kAlertFirstButton + static_cast<int>(defaultButton));
    }
}

// A store that cannot be written names its path: the alert is wide enough for a path
// line, a path longer than that keeps its start and its file name around an ellipsis,
// and the whole text can still be read and selected under the details.
TEST(QtAlerts, FitAPathLineAndCutLongerPathsInTheMiddle) {
    const std::string shortPath = "/home/robot/.local/share/org.kestrel.Kestrel/Kestrel.xml";
    const std::string longPath = "/home/robot/projects/arm-2026/calibration/left-shoulder/backups/before-the-new-gears/"
                                 "servo-7-settings-after-the-second-gear-change.json";
    struct Case {
        std::string informative;
        bool cut;
    } cases[] = {
        {"The file " + shortPath + " cannot be written: Not a directory", false},
        {"The file " + longPath + " cannot be written: Not a directory", true},
    };
    for (const auto& c : cases) {
        runAndPress({"Cannot save", c.informative, {"Confirm"}}, [&](QMessageBox& box) {
            auto* label = box.findChild<QLabel*>("qt_msgbox_informativelabel");
            ASSERT_NE(label, nullptr);
            const QFontMetrics metrics(label->font());
            EXPECT_GE(label->width(), metrics.horizontalAdvance(QString::fromStdString(shortPath)));
            EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
            // No line of the label is wider than the label: nothing is cut off at its edge.
            for (const QString& word : label->text().split(' ')) {
                EXPECT_LE(metrics.horizontalAdvance(word), label->width()) << word.toStdString();
            }
            if (!c.cut) {
                EXPECT_EQ(label->text().toStdString(), c.informative);
                EXPECT_TRUE(box.detailedText().isEmpty());
                return;
            }
            EXPECT_TRUE(label->text().contains(u'…'));
            EXPECT_TRUE(label->text().contains("/home/robot/projects/"));
            EXPECT_TRUE(label->text().contains("gear-change.json"));
            EXPECT_TRUE(box.detailedText().contains(QString::fromStdString(longPath)));
        });
    }
}

TEST(Mnemonics, EachButtonOfADialogGetsItsOwnKey) {
    struct Case {
        QStringList texts;
        QStringList marked;
    };
    const Case cases[] = {
        {{"Confirm", "Cancel"}, {"&Confirm", "C&ancel"}},
        {{"Cancel", "Confirm"}, {"&Cancel", "C&onfirm"}},
        {{"Save & quit", "S"}, {"&Save && quit", "S(&G)"}},
        {{"確認", "取消"}, {"確認(&F)", "取消(&G)"}},
        {{"&&", "..."}, {"&&&&(&F)", "...(&G)"}},
    };
    for (const auto& c : cases) {
        QString taken;
        QStringList marked;
        QChar fallback = u'F';
        for (const QString& text : c.texts) {
            marked << platform::withMnemonic(text, taken, fallback);
            fallback = QChar(fallback.unicode() + 1);
        }
        EXPECT_EQ(marked, c.marked) << c.texts.join(",").toStdString();
    }
}

}  // namespace
}  // namespace kestrel::widget_tests
