// The alerts and the port settings dialog of a plug cycle come and go many times in
// one session. What the style cached to paint them is keyed to each dialog's own
// palette and can never be used again once it is gone, so it must not stay behind:
// before, every cycle kept tens of kilobytes of pixmaps for good.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QMainWindow>
#include <QStyle>
#include <QTimer>

#include <malloc.h>

#include "app/app_style.h"
#include "app/config.h"
#include "platform/fakes/fakes.h"
#include "platform/qt/qt_alert_presenter.h"
#include "state/shared_state.h"

namespace kestrel::widget_tests {
namespace {

QWidget* theWindow = nullptr;
QWidget* window() { return theWindow; }

std::size_t heapInUse() { return mallinfo2().uordblks; }

TEST(TransientDialogs, APlugCyclesAlertsAndPortDialogLeaveNoMemoryBehind) {
    platform::fakes::FakeServices fakes;
    const QPalette palette = QApplication::palette();
    const QString style = QApplication::style()->name();
    app::applyDarkStyle(*qApp);  // the program's own look
    state::allSerialPortsInfo = {std::make_shared<platform::fakes::FakeSerialPort>("usb-a", "/dev/a")};
    QMainWindow main;
    main.resize(1024, 768);
    main.show();
    theWindow = &main;
    platform::QtAlertPresenter alerts(&window);

    const auto cycle = [&] {
        for (const char* text : {"Serial Port Was Connected From PC.", "Serial Port Was Removed From PC."}) {
            QTimer::singleShot(0, [] {
                if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    box->grab();  // painted, as on screen
                    box->reject();
                }
            });
            alerts.runModal({"Serial Notice", text, {"OK"}});
        }
        auto* config = new app::Config(&main);
        config->show();
        config->grab();
        const QPointer<QDialog> closing = config;
        config->close();
        delete closing.data();  // the program's loop would delete it later; the test's may not
    };
    for (int i = 0; i < 5; ++i) cycle();  // fonts, glyphs and other caches fill once
    constexpr int kCycles = 20;
    const std::size_t before = heapInUse();
    for (int i = 0; i < kCycles; ++i) cycle();
    const auto growth = static_cast<long long>(heapInUse()) - static_cast<long long>(before);
    // Before, each cycle kept about 84 KB; what is left now is a few KB of Qt's own
    // bookkeeping that the style cache has no part in.
    EXPECT_LT(growth / kCycles, 16 * 1024) << growth << " bytes over " << kCycles << " cycles";
    state::allSerialPortsInfo.clear();
    theWindow = nullptr;
    QApplication::setStyle(style);
    QApplication::setPalette(palette);
}

}  // namespace
}  // namespace kestrel::widget_tests
