#pragma once
// The transmit and receive monitors: one-line, read-only fields that show the last
// frame sent or received. A frame longer than the field is shown with its middle
// elided, so that both its start (the command) and its end (the end byte) stay in
// sight; the tooltip holds the whole line, and once the field has the focus it shows
// the line unelided to scroll through.

#include <QLineEdit>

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
};

}  // namespace kestrel::editor
