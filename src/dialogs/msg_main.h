#pragma once
// The confirmation dialog for reboot and factory reset, shown in its container in the
// editor window. Confirm sends the command that its content line names.

#include <QWidget>

#include <map>
#include <memory>

#include "dialogs/swallow_mouse.h"
#include "platform/view.h"
#include "protocol/function.h"

class QLabel;

namespace Ui {
class MsgMain;
}

namespace kestrel::dialogs {

class MsgMain : public SwallowsMouse<QWidget> {
    Q_OBJECT
public:
    explicit MsgMain(QWidget* parent = nullptr);
    ~MsgMain() override;

    void MsgButton(QObject* sender);

    QLabel* MsgTittle() const;
    QLabel* MsgContent() const;

private:
    void viewDidLoad();
    void setTaggedLabelBlack(int tag);

    std::unique_ptr<Ui::MsgMain> ui_;
    std::shared_ptr<protocol::Function> FunctionCMD;
    // The button labels by their tags (999 cancel, 1000 confirm).
    std::map<int, std::shared_ptr<platform::View>> taggedLabels_;
};

}  // namespace kestrel::dialogs
