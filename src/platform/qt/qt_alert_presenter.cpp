#include "platform/qt/qt_alert_presenter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "platform/main_thread_gate.h"
#include "platform/qt/qt_style_cache.h"

namespace kestrel::platform {

int QtAlertPresenter::runModal(const Alert& alert) {
    QMessageBox box(parent_ ? parent_() : nullptr);
    box.setIcon(QMessageBox::Warning);
    box.setText(QString::fromStdString(alert.message));
    box.setInformativeText(QString::fromStdString(alert.informative));
    box.setWindowTitle(QString::fromStdString(alert.message));
    std::vector<QAbstractButton*> buttons;
    const auto titles = alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto role = i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        buttons.push_back(box.addButton(QString::fromStdString(titles[i]), role));
    }
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));

    {
        MainThreadGate::BusyScope modal;
        box.exec();
    }
    forgetPixmapsOfClosedDialogs();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) return kAlertFirstButton + static_cast<int>(i);
    }
    // Closed with Escape or the window's close button: the last button's answer.
    return kAlertFirstButton + static_cast<int>(buttons.size()) - 1;
}

}  // namespace kestrel::platform
