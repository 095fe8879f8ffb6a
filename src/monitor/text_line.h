#pragma once
// A one-line text that changes often (a plot's current value, the poll counts, the
// packet log's entry count). A QLabel asks its window for a new layout pass with
// every new text, since its size hint follows the text; this line keeps the height
// of one line of its font and the width its layout gives it, so a new text repaints
// the line and nothing else. A text too long for the width is cut at the end with an
// ellipsis.

#include <QString>
#include <QWidget>

namespace kestrel::monitor {

class TextLine : public QWidget {
    Q_OBJECT
public:
    explicit TextLine(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace kestrel::monitor
