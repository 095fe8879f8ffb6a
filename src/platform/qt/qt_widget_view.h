#pragma once
// A QWidget seen as a registry view: line edits, combo boxes, labels, text views,
// buttons and plain container widgets. The adapter holds the widget weakly, so a view
// that was destroyed answers with empty values instead of crashing its caller.

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "platform/view.h"

class QWidget;

namespace kestrel::platform {

// How a view's new texts reach its widget: at once, or through the text pacer (for
// texts that change faster than the eye follows them).
enum class TextPacing { Immediate, Paced };

class QtWidgetView : public View {
public:
    explicit QtWidgetView(QWidget* widget, TextPacing pacing = TextPacing::Immediate);
    ~QtWidgetView() override;
    QtWidgetView(const QtWidgetView&) = delete;
    QtWidgetView& operator=(const QtWidgetView&) = delete;

    std::string text() const override;
    void setText(const std::string& text) override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    bool isHidden() const override;
    void setHidden(bool hidden) override;
    std::string toolTip() const override;
    void setToolTip(const std::string& toolTip) override;
    TextColor textColor() const override { return color_; }
    void setTextColor(TextColor color) override;

    QWidget* widget() const { return widget_; }

private:
    void showText(const QString& value);
    void showHeldText();

    QPointer<QWidget> widget_;
    TextPacing pacing_;
    // A paced text not handed to the widget yet; text() answers with it meanwhile.
    std::optional<QString> heldText_;
    QString ownStyleSheet_;  // the widget's own style sheet before any colour change
    TextColor color_ = TextColor::Default;
    QString appliedStyleSheet_;  // the sheet setTextColor last gave the widget
    std::string toolTip_;    // the plain tooltip last given, as it was given
    QString shownToolTip_;   // what the widget was given for it (escaped when needed)
};

std::shared_ptr<View> widgetView(QWidget* widget, TextPacing pacing = TextPacing::Immediate);

}  // namespace kestrel::platform
