#pragma once
// The editor window's content: every setting and live value of the servo, the
// position dial, the notice view and the status lines, and the refresh cycle that
// carries out the requests other code places in the state word.
//
// One concern per file: construction (view_controller_construction.cpp), captions
// and fonts (view_controller_captions.cpp), the refresh cycle and connection
// countdown (view_controller_refresh.cpp), the position dial
// (view_controller_dial.cpp), setting and position entry (view_controller_entry.cpp),
// the command labels (view_controller_labels.cpp) and hover help
// (view_controller_hover.cpp).

#include <QPointF>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "editor/dial_geometry.h"
#include "platform/view.h"
#include "state/shared_state.h"

class QTimer;

namespace Ui {
class ViewController;
}

namespace kestrel::protocol {
class Function;
}

namespace kestrel::platform {
class SharedWakeTask;
}

namespace kestrel::editor {

class LabelCommands;
class PositionField;

class ViewController : public QWidget {
    Q_OBJECT
public:
    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    // The editor's own command object: servo detection, the dial's positions.
    const std::shared_ptr<protocol::Function>& FunctionCMD() const { return functionCMD_; }
    void setFunctionCMD(std::shared_ptr<protocol::Function> function) { functionCMD_ = std::move(function); }

    // Captions, fonts and title; runs before every layout pass (see event()).
    void viewWillLayout();

    // The refresh tick: acts on the state word. QWidget::update() (a repaint request)
    // stays reachable with its arguments or qualified.
    using QWidget::update;
    void update();
    // One step of the connection countdown.
    void ConnectTimeout();
    // Shows the confirmation dialog when `canUse` is "true", else the error alert.
    void CreateMSGview(const state::OptionalText& canUse);
    // The wait alert.
    void actIndicatorBegin();

    // The position dial, in window coordinates (y up).
    void mouseDown(const QPointF& location);
    void mouseDragged(const QPointF& location);
    void mouseUp(const QPointF& location);
    // Shows a position read from the servo.
    void UpdateMotorValue(std::int32_t position);
    // Puts the knob where `position` belongs; sends nothing. Returns the knob offset.
    KnobOffset placeKnob(std::int32_t position);
    // The knob's frame origin in window coordinates, unrounded.
    QPointF knobOrigin() const { return knobOrigin_; }

    // The command labels: a click runs its command; Colorreset turns them white.
    void LabelTouchEvent(const std::string& identifier);
    void Colorreset();
    void test();

    // The action of the twelve numeric setting fields: checks the sender's text.
    void text(QObject* sender);

    // Hover help for a pointer move, in window coordinates (y up).
    void mouseMoved(const QPointF& location);

    // The seconds left in the connection countdown, and its timer (a child object,
    // running only while a countdown runs).
    std::int32_t cnt = 30;
    QTimer* TimerCnt = nullptr;
    // Item counter of the write-all command; 1 when idle.
    std::int32_t cmdcnt = 1;
    // The knob reference: the knob's frame origin for a knob offset of (0, 0).
    std::int32_t MotorPointX = 0;
    std::int32_t MotorPointY = 0;
    // The help text last chosen by hover help.
    std::string str;
    // Empty, or "MouseDown" after a press outside the dial box.
    std::string TextMouseFlag;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void viewDidLoad();
    void fillPolicyChoices();
    void registerViews();
    void startRefreshTimer();
    // Asks for the refresh cycle's next tick (one, however often it is asked).
    void armRefresh();
    void refreshTick();

    void connectSettingFields();
    void connectPositionField();
    void connectCommandLabels();
    void orderTabStops();
    void watchPointerMoves();
    void nameControlsForScreenReaders();
    bool commandLabelEvent(QObject* watched, QEvent* event);

    void enableServoViews(bool enabled);
    QWidget* taggedView(int tag) const;
    void dialHit(const QPointF& location, bool press);
    void showKnobAt(float kx, float ky);
    void putKnobAt(const QPointF& origin);

    std::unique_ptr<Ui::ViewController> ui_;
    std::shared_ptr<protocol::Function> functionCMD_;
    // The adapters of the registered views, by registry key.
    std::map<std::string, std::shared_ptr<platform::View>> views_;
    std::unique_ptr<LabelCommands> labelCommands_;
    std::unique_ptr<PositionField> positionField_;
    // Set while a setting check or the position field runs (its alert is modal, and
    // the focus change it brings must not start the same check again).
    bool inEntryCheck_ = false;
    // True from the user's first keystroke in the position field to the end of the edit.
    bool positionEditing_ = false;
    QPointF knobOrigin_;
    // Where the knob stood when the current edit of the position field began.
    QPointF knobBeforeEdit_;
    bool inLayoutPass_ = false;
    // The refresh cycle's next tick, armed by each request in the state word.
    platform::SharedWakeTask* refresh_ = nullptr;
    state::StateWord::Watch stateWordWatch_;
};

}  // namespace kestrel::editor
