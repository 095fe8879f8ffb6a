#pragma once
// Modal alerts as QMessageBox dialogs. While one is open the main thread counts as
// busy: serial deliveries wait and the editor's timers skip their ticks.

#include "platform/alert.h"

class QWidget;

namespace kestrel::platform {

class QtAlertPresenter : public AlertPresenter {
public:
    // `parent` returns the window the alert belongs to (may give nullptr).
    explicit QtAlertPresenter(QWidget* (*parent)() = nullptr) : parent_(parent) {}
    int runModal(const Alert& alert) override;

private:
    QWidget* (*parent_)();
};

}  // namespace kestrel::platform
