#pragma once
// The transmit and receive monitors: one-line, read-only fields that show the last
// frame sent or received. A frame longer than the field is shown with its middle
// elided, so that both its start (the command) and its end (the end byte) stay in
// sight; the tooltip holds the whole line, and once the field has the focus it shows
// the line unelided to scroll through.

#include <QFont>
#include <QLineEdit>
#include <QString>

namespace kestrel::editor {

class MonitorLine : public QLineEdit {
    Q_OBJECT
public:
    explicit MonitorLine(QWidget* parent = nullptr);

    // The text as the field shows it while it has no focus.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;

    // The last elision made: a frame shown again at the same width and in the same
    // font is not measured anew on every paint.
    struct Elision {
        QString text;
        int width = -1;
        QFont font;
        QString shown;
    };
    mutable Elision lastElision_;
};

}  // namespace kestrel::editor
