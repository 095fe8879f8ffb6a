// Paced views: a lone change shows at once, later changes within the period are held
// (the view answers with the latest text meanwhile) and shown together at its end.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <memory>

#include "platform/qt/qt_text_pacer.h"
#include "platform/qt/qt_widget_view.h"

namespace kestrel::widget_tests {
namespace {

using platform::TextPacer;
using platform::TextPacing;

class TextPacerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TextPacer::instance().flush();
        // A period with nothing handed over, so the first change is shown at once.
        QTest::qWait(static_cast<int>(TextPacer::kPeriod.count()) + 5);
    }

    QWidget parent;
    QLineEdit* tx = new QLineEdit(&parent);
    QLineEdit* rx = new QLineEdit(&parent);
    std::shared_ptr<platform::View> txView = platform::widgetView(tx, TextPacing::Paced);
    std::shared_ptr<platform::View> rxView = platform::widgetView(rx, TextPacing::Paced);
};

TEST_F(TextPacerTest, HoldsChangesWithinThePeriodAndShowsTheLatestTogether) {
    txView->setText("TX: ff 4 90 fe");
    EXPECT_EQ(tx->text(), "TX: ff 4 90 fe");  // a lone change is not delayed

    txView->setText("TX: ff 5 91 10 fe");
    rxView->setText("RX: ff 5 10 0 fe");
    txView->setText("TX: ff 4 90 fe");  // back to the text shown: still the latest
    EXPECT_EQ(tx->text(), "TX: ff 4 90 fe");
    EXPECT_EQ(rx->text(), "");
    EXPECT_EQ(txView->text(), "TX: ff 4 90 fe");
    EXPECT_EQ(rxView->text(), "RX: ff 5 10 0 fe");
    EXPECT_TRUE(TextPacer::instance().holding());

    ASSERT_TRUE(QTest::qWaitFor([] { return !TextPacer::instance().holding(); }));
    EXPECT_EQ(tx->text(), "TX: ff 4 90 fe");
    EXPECT_EQ(rx->text(), "RX: ff 5 10 0 fe");

    // Unpaced views are never held.
    auto status = platform::widgetView(new QLineEdit(&parent));
    status->setText("Connected");
    EXPECT_EQ(status->text(), "Connected");
    EXPECT_FALSE(TextPacer::instance().holding());
}

TEST_F(TextPacerTest, AViewOrWidgetThatGoesAwayWhileHeldIsLeftOut) {
    txView->setText("first");
    txView->setText("held for a view that goes");
    rxView->setText("held for a widget that goes");
    txView.reset();
    delete rx;
    EXPECT_EQ(rxView->text(), "");  // a destroyed widget answers empty, held text or not
    TextPacer::instance().flush();
    EXPECT_FALSE(TextPacer::instance().holding());
}

}  // namespace
}  // namespace kestrel::widget_tests
