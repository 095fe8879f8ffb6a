#pragma once
// Puts the confirmation dialog and the wait dialog into their container views in the
// editor window ("ContrainerView_MsgView", "ContrainerView_WaitView").

class QWidget;

namespace kestrel::dialogs {

class MsgMain;
class WaitMain;

struct EmbeddedDialogs {
    MsgMain* confirmation = nullptr;
    WaitMain* wait = nullptr;
};

EmbeddedDialogs embedDialogs(QWidget* editor);

}  // namespace kestrel::dialogs
