// The registry's view of a real widget: text, enabled, hidden, tooltip and text
// colour over each kind of widget the editor registers.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include <functional>
#include <memory>

#include "platform/qt/qt_widget_view.h"

namespace kestrel::widget_tests {
namespace {

using platform::TextColor;

// One row of the table below. Where hasText is false, text written through the view must be
// dropped and read back as empty.
struct WidgetKind {
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;
    bool hasText;
};

// The combo box is editable so that it can hold texts that are not among its entries. The plain
// frame covers widgets that have no text of their own.
const WidgetKind kKinds[] = {
    {"QLineEdit", [](QWidget* p) { return new QLineEdit(p); }, true},
    {"QComboBox", [](QWidget* p) { auto* c = new QComboBox(p); c->setEditable(true); return c; }, true},
    {"QLabel", [](QWidget* p) { return new QLabel(p); }, true},
    {"QTextEdit", [](QWidget* p) { return new QTextEdit(p); }, true},
    {"container", [](QWidget* p) { return new QFrame(p); }, false},
};

// Style sheet colours reach the palette only when the widget is polished, which normally happens
// on showing. These widgets are never shown, so polishing is forced before the palette is read.
QColor shownTextColor(QWidget* widget) {
    widget->ensurePolished();
    return widget->palette().color(widget->foregroundRole());
}

TEST(QtWidgetView, ReadsAndWritesEveryKindOfWidget) {
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        QWidget parent;
        // A style sheet like the editor's: colours come from sheets, not palettes.
        parent.setStyleSheet("QWidget { color: #808080; }");
        QWidget* widget = kind.make(&parent);
        widget->setObjectName("field");
        auto view = platform::widgetView(widget);

        view->setText("<b>512</b> & more");  // markup stays text
        EXPECT_EQ(view->text(), kind.hasText ? "<b>512</b> & more" : "");
        view->setText("512");
        EXPECT_EQ(view->text(), kind.hasText ? "512" : "");

        view->setEnabled(false);
        EXPECT_FALSE(view->isEnabled());
        EXPECT_FALSE(widget->isEnabled());
        view->setEnabled(true);
        EXPECT_TRUE(view->isEnabled());

        // The parent is never shown, so isVisible() would be false throughout. The view must
        // therefore answer from the widget's own hidden state for the second check to hold.
        view->setHidden(true);
        EXPECT_TRUE(view->isHidden());
        view->setHidden(false);
        EXPECT_FALSE(view->isHidden());

        // The view gives back the text as it was set, while the widget holds an escaped form:
        // "<b>" is stored as "&lt;b&gt;". A text without markup, like the next one, reaches the
        // widget unchanged.
        view->setToolTip("<b>Range</b> 0~253 is 100%");
        EXPECT_EQ(view->toolTip(), "<b>Range</b> 0~253 is 100%");
        EXPECT_TRUE(widget->toolTip().contains("&lt;b&gt;Range"));  // shown as text, not markup
        view->setToolTip("Range 0~253, 100%");
        EXPECT_EQ(widget->toolTip(), "Range 0~253, 100%");
        view->setToolTip("");
        EXPECT_EQ(view->toolTip(), "");

        view->setTextColor(TextColor::Black);
        EXPECT_EQ(view->textColor(), TextColor::Black);
        EXPECT_EQ(shownTextColor(widget), QColor(Qt::black));
        view->setTextColor(TextColor::White);
        EXPECT_EQ(shownTextColor(widget), QColor(Qt::white));
        // Default gives up the override, so the grey of the parent's sheet shows again.
        view->setTextColor(TextColor::Default);
        EXPECT_EQ(shownTextColor(widget), QColor("#808080"));
    }
}

TEST(QtWidgetView, LabelsShowTextsAsPlainText) {
    QLabel label;
    // Starts from rich text, so the check below proves that the view switched the format.
    label.setTextFormat(Qt::RichText);
    auto view = platform::widgetView(&label);
    view->setText("<b>bold</b>");
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(view->text(), "<b>bold</b>");
}

TEST(QtWidgetView, ComboBoxSelectsAMatchingEntryAndKeepsOtherTexts) {
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({"0 Off", "1 On"});
    auto view = platform::widgetView(&combo);
    // Adding entries to an empty combo box makes entry 0 current, so index 1 shows that the
    // selection moved.
    view->setText("1 On");
    EXPECT_EQ(combo.currentIndex(), 1);
    view->setText("0");  // a value read from the servo shows as it is
    EXPECT_EQ(view->text(), "0");
}

// Covers both forms a sheet can take: bare declarations, and rules with selectors. The added
// colour must take effect beside either one.
TEST(QtWidgetView, ColourKeepsTheWidgetsOwnStyleSheet) {
    QLabel label;
    label.setObjectName("caption");
    label.setStyleSheet("background: #123456");
    auto view = platform::widgetView(&label);
    view->setTextColor(TextColor::White);
    EXPECT_TRUE(label.styleSheet().startsWith("background: #123456"));
    EXPECT_EQ(shownTextColor(&label), QColor(Qt::white));

    QLabel selectors;
    selectors.setObjectName("pill");
    selectors.setStyleSheet("QLabel { background: #123456; }");
    auto other = platform::widgetView(&selectors);
    other->setTextColor(TextColor::Black);
    EXPECT_EQ(shownTextColor(&selectors), QColor(Qt::black));
}

// The view may outlive its widget: writes are then ignored, and reads answer as for an empty,
// disabled and hidden widget.
TEST(QtWidgetView, AGoneWidgetAnswersEmpty) {
    auto* edit = new QLineEdit("text");
    auto view = platform::widgetView(edit);
    delete edit;
    view->setText("ignored");
    view->setTextColor(TextColor::Black);
    EXPECT_EQ(view->text(), "");
    EXPECT_FALSE(view->isEnabled());
    EXPECT_TRUE(view->isHidden());
}

}  // namespace
}  // namespace kestrel::widget_tests
