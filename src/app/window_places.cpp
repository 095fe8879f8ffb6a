#include "app/window_places.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "app/remembered_settings.h"

namespace kestrel::app {
namespace {

// A window being dragged or resized moves many times a second; its place is written
// once it has been still this long.
constexpr int kSettleMs = 500;

// Opens `window` to the right of the editor, where it hides none of it; keepOnScreen
// then pulls it back as far as the screen leaves no room there.
void placeBeside(QWidget& window, const QWidget& mainWindow) {
    const QRect frame = mainWindow.frameGeometry();
    window.move(frame.right() + 8, frame.top());
}

bool onSomeScreen(const QRect& frame) {
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* screen) { return screen->availableGeometry().intersects(frame); });
}

QScreen* screenOpenedOn(const QWidget& window, const QWidget* near) {
    if (windowsCanBePlaced()) {
        if (QScreen* under = QGuiApplication::screenAt(window.frameGeometry().center())) return under;
    }
    if (near && near->screen()) return near->screen();
    return window.screen();
}

// The frame the window system draws around the window: none until it is shown.
QMargins frameMargins(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void fitOnScreenNow(QWidget& window, const QWidget* near);

// The frame is known only once the window is shown: the window is fitted again then.
class FitWhenShown : public QObject {
public:
    FitWhenShown(QWidget& window, const QWidget* near) : QObject(&window), window_(window), near_(near) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show) {
            QTimer::singleShot(0, &window_, [window = &window_, near = near_] { fitOnScreenNow(*window, near); });
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
    QPointer<const QWidget> near_;
};

void fitOnScreenNow(QWidget& window, const QWidget* near) {
    // A maximized or full-screen window has the size the desktop gave it: on Wayland
    // any other size is a protocol error that ends the program.
    if (window.isMaximized() || window.isFullScreen()) return;
    const QScreen* screen = screenOpenedOn(window, near);
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QMargins frame = frameMargins(window);
    const QSize inner = room.marginsRemoved(frame).size();
    if (window.width() > inner.width() || window.height() > inner.height()) {
        window.resize(window.size().boundedTo(inner));
    }
    if (!windowsCanBePlaced()) return;
    const QRect placed = fittedInto(window.frameGeometry(), room);
    if (placed.topLeft() != window.frameGeometry().topLeft()) window.move(placed.topLeft());
}

// Writes the window's place down once it has stopped moving, when it is hidden (the
// window is no longer visible then) and when the program ends (the main window is
// never hidden on the way out).
class PlaceKeeper : public QObject {
public:
    PlaceKeeper(QWidget& window, std::string name) : QObject(&window), window_(window), name_(std::move(name)) {
        settle_.setSingleShot(true);
        settle_.setInterval(kSettleMs);
        connect(&settle_, &QTimer::timeout, this, [this] { save(); });
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            if (settle_.isActive()) save();
        });
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) return false;
        if (event->type() == QEvent::Hide) {
            save();
        } else if (window_.isVisible() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            settle_.start();
        }
        return false;
    }

private:
    void save() {
        settle_.stop();
        RememberedSettings().setWindowPlace(name_, window_.saveGeometry().toBase64().toStdString());
    }

    QWidget& window_;
    std::string name_;
    QTimer settle_;
};

}  // namespace

QRect fittedInto(const QRect& frame, const QRect& room) {
    QRect fitted(frame.topLeft(), frame.size().boundedTo(room.size()));
    fitted.moveLeft(std::clamp(fitted.left(), room.left(), room.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), room.top(), room.bottom() - fitted.height() + 1));
    return fitted;
}

bool windowsCanBePlaced() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void keepOnScreen(QWidget& window, const QWidget* near) {
    fitOnScreenNow(window, near);
    if (!window.isVisible()) new FitWhenShown(window, near);
}

bool restorePlace(QWidget& window, const std::string& name) {
    const auto saved = RememberedSettings().windowPlace(name);
    if (!saved) return false;
    const QByteArray geometry = QByteArray::fromBase64(QByteArray::fromStdString(*saved));
    if (geometry.isEmpty() || !window.restoreGeometry(geometry)) return false;
    // Where windows cannot be placed, the size is what was restored.
    return !windowsCanBePlaced() || onSomeScreen(window.frameGeometry());
}

void rememberPlace(QWidget& window, const std::string& name) { new PlaceKeeper(window, name); }

void placeOver(QWidget& window, const QWidget& owner) {
    window.move(owner.frameGeometry().center() - window.rect().center());
}

void placeAndRemember(QWidget& window, const std::string& name, const FirstPlace& firstPlace, const QWidget* near) {
    if (!restorePlace(window, name) && windowsCanBePlaced() && firstPlace) firstPlace(window);
    keepOnScreen(window, near);
    rememberPlace(window, name);
}

void placeAndRemember(QWidget& window, const QWidget& mainWindow, const std::string& name) {
    placeAndRemember(window, name, [&mainWindow](QWidget& shown) { placeBeside(shown, mainWindow); }, &mainWindow);
}

}  // namespace kestrel::app
