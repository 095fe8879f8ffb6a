/*
 * Builds a message box from an Alert, runs it until the user answers, and returns the answer as
 * kAlertFirstButton plus the index of the button. The buttons are kept in the order of their
 * titles, because that index is what the caller gets back.
 */
#include "platform/qt/qt_alert_presenter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

#include "platform/main_thread_gate.h"
#include "platform/qt/qt_alert_layout.h"
#include "platform/qt/qt_mnemonic.h"
#include "platform/qt/qt_style_cache.h"

namespace kestrel::platform {

int QtAlertPresenter::runModal(const Alert& alert) {
    QMessageBox box(parent_ ? parent_() : nullptr);
    box.setIcon(alert.icon == AlertIcon::Information ? QMessageBox::Information : QMessageBox::Warning);
    fitAlertTexts(box, QString::fromStdString(alert.message), QString::fromStdString(alert.informative));
    box.setWindowTitle(QString::fromStdString(alert.message));
    std::vector<QAbstractButton*> buttons;
    // An alert without buttons gets a single "OK", so the list below is never empty and
    // buttons.size() - 1 cannot wrap around.
    const auto titles = alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    QString mnemonics;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto role = i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        // The fallback runs from "1" to "9" and starts over: the tenth button, i = 9, gets "1"
        // again.
        const QChar fallback(static_cast<char16_t>(u'1' + i % 9));
        const QString title = withMnemonic(QString::fromStdString(titles[i]), mnemonics, fallback);
        buttons.push_back(box.addButton(title, role));
    }
    // An index past the end picks the last button: 5 with two buttons becomes 1.
    box.setDefaultButton(static_cast<QPushButton*>(buttons[std::min(alert.defaultButton, buttons.size() - 1)]));
    // Escape closes the alert as its last button does.
    box.setEscapeButton(buttons.back());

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
