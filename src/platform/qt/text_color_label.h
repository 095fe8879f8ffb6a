#pragma once
// A label whose text colour can be changed without restyling it. A colour set through
// a style sheet makes Qt match every rule of the window's sheet again and lay the text
// out anew, on each change; the command labels change colour on every click (a short
// flash), so they paint the set colour themselves instead and keep their sheet as it
// is. With no colour set the label paints exactly as a QLabel does; with one, a
// frameless plain text label looks exactly as its sheet would paint it in that colour
// (a frame keeps the sheet's colour).

#include <QColor>
#include <QLabel>

#include <optional>

namespace kestrel::platform {

class TextColorLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The colour the text is painted in, in every state; none paints the sheet's own.
    void setTextColor(std::optional<QColor> color);
    std::optional<QColor> textColor() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> color_;
};

}  // namespace kestrel::platform
