#include "monitor/window_places.h"

#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "app/remembered_settings.h"

namespace kestrel::monitor {
namespace {

// Opens `window` to the right of the editor, where it hides none of it, as far as
// the screen leaves room.
void placeBeside(QWidget& window, const QWidget& mainWindow) {
    const QRect frame = mainWindow.frameGeometry();
    QPoint place(frame.right() + 8, frame.top());
    if (const QScreen* screen = mainWindow.screen()) {
        const QRect room = screen->availableGeometry();
        place.setX(std::max(room.left(), std::min(place.x(), room.right() - window.width())));
        place.setY(std::max(room.top(), std::min(place.y(), room.bottom() - window.height())));
    }
    window.move(place);
}

bool onSomeScreen(const QRect& frame) {
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* screen) { return screen->availableGeometry().intersects(frame); });
}

// The remembered place, if it can be restored onto a screen that is there now.
bool restorePlace(QWidget& window, const std::string& name) {
    const auto saved = app::RememberedSettings().windowPlace(name);
    if (!saved) return false;
    const QByteArray geometry = QByteArray::fromBase64(QByteArray::fromStdString(*saved));
    if (geometry.isEmpty() || !window.restoreGeometry(geometry)) return false;
    return onSomeScreen(window.frameGeometry());
}

// Writes the window's place down whenever it changes.
class PlaceKeeper : public QObject {
public:
    PlaceKeeper(QWidget& window, std::string name) : QObject(&window), window_(window), name_(std::move(name)) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && window_.isVisible() &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Hide)) {
            app::RememberedSettings().setWindowPlace(name_, window_.saveGeometry().toBase64().toStdString());
        }
        return false;
    }

private:
    QWidget& window_;
    std::string name_;
};

}  // namespace

void placeAndRemember(QWidget& window, const QWidget& mainWindow, const std::string& name) {
    if (!restorePlace(window, name)) placeBeside(window, mainWindow);
    new PlaceKeeper(window, name);
}

}  // namespace kestrel::monitor
