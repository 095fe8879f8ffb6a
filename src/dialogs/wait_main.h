#pragma once
// The wait dialog, shown in its container in the editor window while a connection is
// set up. Its close button gives up: the fields are disabled and replies ignored.

#include <QWidget>

#include <memory>

#include "dialogs/swallow_mouse.h"

class QAbstractButton;
class QLabel;

namespace Ui {
class WaitMain;
}

namespace kestrel::dialogs {

class WaitMain : public SwallowsMouse<QWidget> {
    Q_OBJECT
public:
    explicit WaitMain(QWidget* parent = nullptr);
    ~WaitMain() override;

    void WaitButton(QObject* sender);

    QLabel* WaitTittle() const;
    QLabel* WaitContent() const;
    QWidget* CloseButtonView() const;
    QAbstractButton* CloseButton() const;
    // "Diagnose…", shown beside the close button once an attempt has ended.
    QAbstractButton* DiagnoseButton() const;

private:
    void viewDidLoad();
    // The title and the busy bar: connecting, or the attempt has ended.
    void showAttempt(bool connecting);
    std::unique_ptr<Ui::WaitMain> ui_;
};

}  // namespace kestrel::dialogs
