#pragma once
// A policy box closed on a bare register value ("2", as the servo's reply puts it)
// shows a short form of that value's meaning beside it, dimmed ("2 all commands"),
// so that values that look alike can be told apart without opening the list. The
// box's text stays the bare value: the hint is drawn over the field, not typed in.

#include <QObject>
#include <QStringList>

class QComboBox;
class QLabel;

namespace kestrel::editor {

class ChoiceMeaning : public QObject {
public:
    // `shortForms` holds the short meaning of the values 0, 1, ...; the hint lives as
    // long as the box.
    ChoiceMeaning(QComboBox& box, QStringList shortForms);

    // The hint as shown now (empty while the box holds anything but a bare value).
    QString shownHint() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    QComboBox& box_;
    QStringList shortForms_;
    QLabel* hint_;
};

}  // namespace kestrel::editor
