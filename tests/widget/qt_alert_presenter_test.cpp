// Alerts as real message boxes: the icon each kind carries, Escape as the last
// button, and a mnemonic on every button.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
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
