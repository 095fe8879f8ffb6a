// Every window of the program on a real screen (Xvfb) of the size on_screen.sh gave
// it, with its panel: the windows are built as the program builds them, connected to
// a simulated servo, and each is opened from its menu item. Each window's frame lies
// inside the screen's free area, nothing in it asks for more than that area, and its
// last controls (the status line, the last plot, Write) show whole, clipped by
// nothing. A screenshot of each goes to $KESTREL_SCREENSHOTS/<language>/. Run with
// QT_SCALE_FACTOR=2, the dial must be drawn at the screen's pixel ratio too. The
// windows that remember their place find one remembered on a larger screen. Under
// Wayland (on_screen.sh weston), where the desktop places every window and Qt cannot read
// the screen back, each window's size must fit the screen, and no screenshots are
// taken.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/app_style.h"
#include "app/builtin_strings.h"
#include "app/connection_attempt.h"
#include "app/startup_tables.h"
#include "app/window_places.h"
#include "app/windows_ctrl.h"
#include "editor/svg_image_view.h"
#include "kestrel/program_windows.h"
#include "monitor/monitor_windows.h"
#include "platform/fakes/fakes.h"
#include "platform/main_thread_gate.h"
#include "platform/qt/qt_timers.h"
#include "platform/strings_file.h"
#include "sim/mcu.h"
#include "sim/servo_model.h"
#include "state/shared_state.h"
#include "support/link_fixture.h"

namespace kestrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A window opened from a menu item, and the controls that must show whole in it.
struct WindowCase {
    const char* action;  // the menu item's object name
    const char* window;  // the window's object name
    std::vector<std::vector<const char*>> lastControls;  // each: one of these shows whole
};

const WindowCase kWindows[] = {
    {"livemonitor", "LiveMonitorWindow", {{"voltage"}, {"counts"}}},
    {"packetlog", "PacketLogWindow", {{"packets"}, {"status"}}},
    {"checkup", "CheckupWindow", {{"loadplot"}, {"verdicts"}, {"start"}}},
    {"snapshots", "SnapshotsWindow", {{"statusLine"}, {"saveButton"}}},
    {"stringstableconverter", "MultiLangConverter", {{"converter"}, {"status"}}},
    {"headerbrowser", "FileListView", {{"cancel"}, {"status"}}},
    {"aboutkestrel", "About", {{"aboutContent"}}},
    {"port", "Config", {{"doneBT"}}},
    {"diagnose", "DoctorWindow", {}},
};

QString screenshotFolder(const std::string& language) {
    const QString root = qEnvironmentVariable("KESTREL_SCREENSHOTS");
    if (root.isEmpty()) return {};
    const QString folder = QDir(root).filePath(QString::fromStdString(language));
    QDir().mkpath(folder);
    return folder;
}

// Whether `widget` shows whole: every ancestor up to its window holds all of it, so
// no parent (a scroll area's view included) cuts any of it off.
bool shownWhole(const QWidget* widget) {
    if (!widget || !widget->isVisible()) return false;
    const QWidget* window = widget->window();
    for (const QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        const QRect inOuter(widget->mapTo(outer, QPoint(0, 0)), widget->size());
        if (!outer->rect().contains(inOuter)) return false;
        if (outer == window) break;
    }
    return true;
}

class ScreenWindows : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        const auto strings = app::loadStringsTable(platform::stringsPath(KESTREL_RESOURCE_DIR, GetParam()));
        ASSERT_FALSE(strings.unreadable) << *strings.unreadable;
        platform::services().strings = strings.table;
        platform::services().timers = std::make_shared<platform::QtTimers>();
        app::resetProgramState();
        app::buildStartupTables();
        // Places remembered on a larger screen than this one.
        for (const char* name : {"live_monitor", "packet_log", "checkup"}) {
            QWidget elsewhere;
            elsewhere.setGeometry(300, 200, 1500, 1000);
            fakes.settings->values[std::string("windows/") + name] = elsewhere.saveGeometry().toBase64().toStdString();
        }

        window = std::make_unique<app::WindowsCtrl>(delegate);
        delegate.menus = window->menuOutlets();
        auto panels = [] { return std::make_shared<platform::fakes::ScriptedFilePanels>(); };
        windows = assembleProgramWindows(*window, panels, {});
        window->windowDidLoad();
        showMainWindow(*window);
        // A device of its own: the connection doctor looks for the programs that hold it.
        QFile device(dataHome.filePath("ttyUSB-test"));
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
        port = std::make_shared<platform::fakes::FakeSerialPort>("usb-kestrel-sim", device.fileName().toStdString());
        port->onWrite = [this](const Bytes& block) { answer(block); };
        fakes.ports->ports = {port};
        delegate.applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        clock.start();
    }

    void TearDown() override {
        port->onWrite = nullptr;
        window.reset();
        app::resetProgramState();
    }

    // The simulated MCU answers a little later, as the line would.
    void answer(const Bytes& block) {
        const Bytes reply = mcu.answer(testing::frameOf(block), clock.elapsed() / 1000.0);
        if (reply.empty()) return;
        QTimer::singleShot(1, window.get(), [this, reply] {
            platform::MainThreadGate::whenFree([this, reply] { port->receive(reply); });
        });
    }

    void connectTheServo() {
        state::selectPort = 0;
        app::startConnectionAttempt();
        auto* load = state::ObjectDictionaryArray.find("PresentLoad_value");
        ASSERT_NE(load, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !load->text().empty(); }, 10000)) << "the read chain did not end";
    }

    // The frame of `shown` lies inside the free area of its screen, and nothing asks
    // for a window larger than that area.
    void expectOnScreen(QWidget& shown) {
        const QRect room = shown.screen()->availableGeometry();
        const QRect frame = shown.frameGeometry();
        const bool inside = app::windowsCanBePlaced() ? room.contains(frame)
                                                      : room.width() >= frame.width() && room.height() >= frame.height();
        EXPECT_TRUE(inside) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " on "
                            << room.width() << "x" << room.height();
        EXPECT_LE(shown.minimumSize().height(), room.height());
        EXPECT_LE(shown.minimumSize().width(), room.width());
    }

    void expectShownWhole(QWidget& shown, const std::vector<std::vector<const char*>>& controls) {
        for (const auto& anyOf : controls) {
            bool whole = false;
            for (const char* name : anyOf) whole = whole || shownWhole(shown.findChild<QWidget*>(name));
            EXPECT_TRUE(whole) << anyOf.front() << " does not show whole";
        }
    }

    void keepScreenshot(QWidget& shown, const char* name) {
        const QString folder = screenshotFolder(GetParam());
        if (folder.isEmpty() || !app::windowsCanBePlaced()) return;  // Wayland: weston's screenshooter's job
        QCoreApplication::processEvents();
        QTest::qWait(200);  // the window system has drawn the last paint
        const QRect frame = shown.frameGeometry();
        const QPixmap shot = shown.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        EXPECT_TRUE(shot.save(QDir(folder).filePath(QString(name) + ".png")));
    }

    QWidget* openFromMenu(const WindowCase& which) {
        auto* action = window->findChild<QAction*>(which.action);
        if (!action) return nullptr;
        action->trigger();
        QWidget* shown = nullptr;
        const bool opened = QTest::qWaitFor(
            [&] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (top->objectName() == which.window && top->isVisible()) shown = top;
                }
                return shown != nullptr;
            },
            5000);
        if (!opened || !QTest::qWaitForWindowExposed(shown)) return nullptr;
        QCoreApplication::processEvents();  // fitted again once shown, with its frame
        return shown;
    }

    platform::fakes::FakeServices fakes;
    QTemporaryDir dataHome;
    app::AppDelegate delegate;
    std::unique_ptr<app::WindowsCtrl> window;
    ProgramWindows windows;
    std::shared_ptr<platform::fakes::FakeSerialPort> port;
    sim::ServoModel servo;
    sim::Mcu mcu{sim::McuSetup{}, servo};
    QElapsedTimer clock;
};

TEST_P(ScreenWindows, EveryWindowFitsTheScreenAndShowsItsLastControls) {
    connectTheServo();
    SCOPED_TRACE("main window");
    expectOnScreen(*window);
    // Write: the editor's own, or the copy of its row under the view.
    expectShownWhole(*window, {{"detail_set", "pinnedWrite"}, {"pinnedRead", "read"}});
    keepScreenshot(*window, "editor");

    windows.monitors->setPolling(true);  // the plots have something to show
    for (const auto& which : kWindows) {
        SCOPED_TRACE(which.window);
        QWidget* shown = openFromMenu(which);
        ASSERT_NE(shown, nullptr) << which.action << " opened no " << which.window;
        if (std::string(which.window) == "LiveMonitorWindow") QTest::qWait(1500);
        expectOnScreen(*shown);
        expectShownWhole(*shown, which.lastControls);
        keepScreenshot(*shown, which.window);
        shown->close();
        QCoreApplication::processEvents();
    }
    windows.monitors->setPolling(false);
}

// The mean difference of two images of one size, 0 to 255 per channel.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (left.size() != right.size()) return 255;
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            sum += std::abs(qRed(l[x]) - qRed(r[x])) + std::abs(qGreen(l[x]) - qGreen(r[x])) +
                   std::abs(qBlue(l[x]) - qBlue(r[x])) + std::abs(qAlpha(l[x]) - qAlpha(r[x]));
        }
    }
    return sum / (4.0 * left.width() * left.height());
}

// `source` drawn into `size` logical pixels at `ratio` device pixels each.
QImage rendered(const QString& source, const QSize& size, qreal ratio) {
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(source).render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    return image;
}

// With QT_SCALE_FACTOR=2 (on_screen.sh's scaled run) the dial's face and its knob are
// drawn from their SVG at the screen's two device pixels a point, not as a picture
// of one pixel a point scaled up: what the widget paints matches the SVG rendered at
// that ratio far more closely than the same SVG scaled up from one pixel a point.
TEST_P(ScreenWindows, TheDialIsDrawnAtTheScreensPixelRatio) {
    const qreal ratio = window->devicePixelRatioF();
    if (ratio < 1.5) GTEST_SKIP() << "a screen of " << ratio << " device pixels a point: nothing is scaled";
    for (const char* name : {"dialFace", "MotorPoint"}) {
        SCOPED_TRACE(name);
        auto* image = window->findChild<editor::SvgImageView*>(name);
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->isValidImage());
        const QImage painted = image->grab().toImage();
        ASSERT_EQ(painted.size(), (QSizeF(image->size()) * ratio).toSize());
        const QImage sharp = rendered(image->source(), image->size(), ratio);
        const QImage scaledUp = rendered(image->source(), image->size(), 1)
                                    .scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double fromSharp = meanDifference(painted, sharp);
        const double fromScaledUp = meanDifference(painted, scaledUp);
        EXPECT_LT(fromSharp * 4, fromScaledUp) << "difference from the sharp drawing " << fromSharp
                                               << ", from the scaled-up picture " << fromScaledUp;
    }
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, ScreenWindows, ::testing::Values("en", "zh-Hant"),
                         [](const auto& info) { return info.param == "en" ? std::string("en") : std::string("zh_Hant"); });

}  // namespace
}  // namespace kestrel

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(KESTREL_PROJECT_VERSION);
    kestrel::app::applyDarkStyle(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
