#pragma once
// The text caret stops blinking once the user has left the keyboard and mouse alone
// for a while, as on the GTK desktops (10 s), and stays shown; a key or a click
// starts it again. A caret that blinks for ever wakes the program twice a second
// while nothing else happens. A desktop that turned blinking off keeps it off.

#include <QObject>
#include <QTimer>

#include <chrono>

namespace kestrel::app {

class CaretBlinkTimeout : public QObject {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};

    // Watches the whole application's input; lives under `parent`.
    explicit CaretBlinkTimeout(QObject* parent, std::chrono::milliseconds timeout = kDefaultTimeout);
    ~CaretBlinkTimeout() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void blink();
    void stopBlinking();

    int flashTime_;  // the desktop's blink period in ms (0: no blinking)
    QTimer timeout_;
};

}  // namespace kestrel::app
