#include "platform/qt/qt_widget_view.h"

#include "platform/qt/qt_text_pacer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace kestrel::platform {

namespace {

QString toQt(const std::string& text) { return QString::fromStdString(text); }

// The text colour as a style sheet declaration. Style sheets rather than palettes:
// the editor is styled by a sheet, and a sheet's rules would override a palette.
QString colorDeclaration(TextColor color) {
    switch (color) {
        case TextColor::Black: return QStringLiteral("color: #000000;");
        case TextColor::White: return QStringLiteral("color: #ffffff;");
        case TextColor::Default: break;
    }
    return {};
}

}  // namespace

QtWidgetView::QtWidgetView(QWidget* widget, TextPacing pacing) : widget_(widget), pacing_(pacing) {
    if (!widget) return;
    ownStyleSheet_ = widget->styleSheet();
    appliedStyleSheet_ = ownStyleSheet_;
    // Texts reach views from the servo, the strings table and the log: never markup.
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setTextFormat(Qt::PlainText);
}

QtWidgetView::~QtWidgetView() {
    if (heldText_) TextPacer::instance().forget(this);
}

std::string QtWidgetView::text() const {
    if (heldText_ && widget_) return heldText_->toStdString();
    QWidget* w = widget_;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    if (auto* textEdit = qobject_cast<QTextEdit*>(w)) return textEdit->toPlainText().toStdString();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->toPlainText().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
    return {};  // a container has no text of its own
}

void QtWidgetView::setText(const std::string& text) {
    if (pacing_ == TextPacing::Paced && widget_) {
        heldText_ = toQt(text);
        TextPacer::instance().submit(this, [this] { showHeldText(); });
        return;
    }
    showText(toQt(text));
}

void QtWidgetView::showHeldText() {
    if (!heldText_) return;
    const QString value = std::move(*heldText_);
    heldText_.reset();
    showText(value);
}

void QtWidgetView::showText(const QString& value) {
    QWidget* w = widget_;
    // A text set again as it stands changes nothing; setting it would lay it out anew.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->text() != value) edit->setText(value);
        // Show the beginning of a long text, as a one-line field does, unless the
        // user is typing in it.
        if (!edit->hasFocus()) edit->setCursorPosition(0);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int index = combo->findText(value, Qt::MatchExactly);
        if (index >= 0) combo->setCurrentIndex(index);
        if (combo->isEditable()) combo->setEditText(value);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text() != value) label->setText(value);
    } else if (auto* textEdit = qobject_cast<QTextEdit*>(w)) {
        textEdit->setPlainText(value);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(value);
    }
}

bool QtWidgetView::isEnabled() const { return widget_ && widget_->isEnabled(); }

void QtWidgetView::setEnabled(bool enabled) {
    if (widget_) widget_->setEnabled(enabled);
}

bool QtWidgetView::isHidden() const { return !widget_ || widget_->isHidden(); }

void QtWidgetView::setHidden(bool hidden) {
    if (widget_) widget_->setHidden(hidden);
}

std::string QtWidgetView::toolTip() const {
    if (!widget_) return {};
    const QString shown = widget_->toolTip();
    // A tooltip that had to be escaped comes back as it was given.
    return shown == shownToolTip_ ? toolTip_ : shown.toStdString();
}

void QtWidgetView::setToolTip(const std::string& toolTip) {
    if (!widget_) return;
    const QString plain = toQt(toolTip);
    // Qt renders a tooltip that looks like markup as rich text; ours are plain.
    toolTip_ = toolTip;
    shownToolTip_ = Qt::mightBeRichText(plain) ? Qt::convertFromPlainText(plain) : plain;
    if (widget_->toolTip() != shownToolTip_) widget_->setToolTip(shownToolTip_);
}

void QtWidgetView::setTextColor(TextColor color) {
    // The same colour again keeps the sheet: a new sheet restyles the widget.
    if (!widget_ || (color == color_ && widget_->styleSheet() == appliedStyleSheet_)) return;
    color_ = color;
    const QString declaration = colorDeclaration(color);
    QString sheet = ownStyleSheet_;
    if (!declaration.isEmpty()) {
        if (sheet.contains(u'{')) {
            // A sheet written with selectors: add a rule for the widget itself.
            const QString name = widget_->objectName();
            const QString selector = name.isEmpty() ? QStringLiteral("*") : QStringLiteral("#") + name;
            sheet += QStringLiteral("\n%1 { %2 }").arg(selector, declaration);
        } else {
            if (!sheet.trimmed().isEmpty() && !sheet.trimmed().endsWith(u';')) sheet += u';';
            sheet += declaration;
        }
    }
    // The widget's own sheet comes before every inherited one.
    widget_->setStyleSheet(sheet);
    appliedStyleSheet_ = sheet;
}

std::shared_ptr<View> widgetView(QWidget* widget, TextPacing pacing) {
    return std::make_shared<QtWidgetView>(widget, pacing);
}

}  // namespace kestrel::platform
