// Building the editor: the layout, the policy choices, the command object and the
// controller that owns the serial port, the registry entries, the start-up texts and
// tables, the knob reference and the refresh timer.

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <string_view>
#include <vector>

#include "app/app_delegate.h"
#include "app/startup_tables.h"
#include "editor/choice_meaning.h"
#include "editor/label_commands.h"
#include "editor/position_field.h"
#include "editor/view_controller.h"
#include "editor/window_coordinates.h"
#include "platform/main_thread_gate.h"
#include "platform/qt/qt_combo_popup.h"
#include "platform/qt/qt_shared_wake.h"
#include "platform/qt/qt_widget_view.h"
#include "platform/text_format.h"
#include "protocol/function.h"
#include "protocol/parameter_map.h"
#include "ui_view_controller.h"

// Images compiled into a static library are registered by hand: nothing else would
// pull their object file into the program.
static void initEditorImages() { Q_INIT_RESOURCE(editor_images); }

namespace kestrel::editor {

using platform::localized;
using platform::logf;

namespace {

constexpr int kRefreshIntervalMs = 10;
constexpr int kCountdownIntervalMs = 1000;

// The entries of a policy choice box: "<register value> <text>". Each text key has a
// short form, "<key>_short", shown beside a bare value in the closed box.
struct PolicyChoices {
    QComboBox* Ui::ViewController::*box;
    std::vector<const char*> keys;  // the text keys of the values 0, 1, ...
};

// The views whose texts change with every exchange while the live monitor polls: the
// TX and RX lines and the readings of items 16 to 20. Their texts reach the widgets
// through the text pacer; every other view shows a new text at once.
platform::TextPacing pacingOf(std::string_view key) {
    constexpr std::string_view kLiveViews[] = {"TXcmd",           "RXcmd",
                                               "StatusError_value", "StatusDetail_value",
                                               "PresentVolt_value", "PresentTemp_value",
                                               "PresentLoad_value"};
    return std::find(std::begin(kLiveViews), std::end(kLiveViews), key) != std::end(kLiveViews)
               ? platform::TextPacing::Paced
               : platform::TextPacing::Immediate;
}

}  // namespace

ViewController::ViewController(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::ViewController>()) {
    initEditorImages();
    ui_->setupUi(this);
    // The editor's background comes from its style sheet, like everything else's.
    setAttribute(Qt::WA_StyledBackground);
    fillPolicyChoices();

    TimerCnt = new QTimer(this);
    TimerCnt->setObjectName("TimerCnt");
    TimerCnt->setInterval(kCountdownIntervalMs);
    // Missed steps are not made up: a step that falls while the main thread is busy
    // (a modal alert) is skipped, so the time-out comes correspondingly later.
    connect(TimerCnt, &QTimer::timeout, this, [this] {
        if (!platform::MainThreadGate::busy()) ConnectTimeout();
    });

    viewDidLoad();
    connectSettingFields();
    connectPositionField();
    connectCommandLabels();
    orderTabStops();
    watchPointerMoves();
    nameControlsForScreenReaders();
}

ViewController::~ViewController() {
    // The child widgets outlive this object's members: QWidget's destructor closes
    // the window and moves the focus, and the field signals and event filters that
    // would fire then must not reach handlers whose objects are gone.
    for (QObject* child : findChildren<QObject*>()) {
        QObject::disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
}

void ViewController::fillPolicyChoices() {
    const PolicyChoices choices[] = {
        {&Ui::ViewController::ACK_value, {"ack_policy_0", "ack_policy_1", "ack_policy_2"}},
        {&Ui::ViewController::AlarmLED_value, {"alarm_led_policy_0", "alarm_led_policy_1"}},
        {&Ui::ViewController::Torque_value, {"torque_policy_0", "torque_policy_1"}},
    };
    for (const auto& [member, keys] : choices) {
        QComboBox* box = (*ui_).*member;
        box->clear();
        int value = 0;
        QStringList shortForms;
        for (const char* key : keys) {
            box->addItem(QStringLiteral("%1 %2").arg(value++).arg(QString::fromStdString(localized(key))));
            shortForms << QString::fromStdString(localized(std::string(key) + "_short"));
        }
        // No value until the servo has been read.
        box->setCurrentIndex(-1);
        box->setEditText({});
        platform::widenPopupToEntries(*box);
        new ChoiceMeaning(*box, shortForms);
    }
}

void ViewController::viewDidLoad() {
    // This controller instance owns the serial port and writes every command frame.
    app::appdelegate = std::make_shared<app::AppDelegate>();
    functionCMD_ = std::make_shared<protocol::Function>();

    // The registry exists from program start and is not created anew here: the
    // embedded dialogs may have registered before the editor, and their entries must
    // stay.
    ui_->ContrainerView_MsgView->setHidden(true);
    ui_->ContrainerView_WaitView->setHidden(true);
    registerViews();

    state::textFieldValue.clear();
    for (int number = 1; number <= 15; ++number) {
        const protocol::ParameterItem* item = protocol::parameterItem(number);
        if (item->lastReadKey) state::textFieldValue[item->lastReadKey] = views_.at(item->fieldKey)->text();
    }
    state::ErrorMsgShowToMegView = {{"Error", ""}, {"Detail", ""}};

    views_.at("errormsg")->setText(localized("Please_choose_COM_Port_and_Connect_to_device"));
    views_.at("ConnectStatus")->setText(localized("Not_connect"));
    // Until the pointer has reached a row, the notice view says what it is for.
    ui_->NoticeMSGview->setPlaceholderText(QString::fromStdString(localized("notice_placeholder")));

    state::limitFlag = "";
    str.clear();
    TextMouseFlag.clear();
    cmdcnt = 1;

    knobOrigin_ = frameOrigin(QRectF(ui_->MotorPoint->geometry()));
    const KnobReference reference = knobReferenceFor(knobOrigin_.x(), knobOrigin_.y());
    MotorPointX = reference.x;
    MotorPointY = reference.y;

    std::string keyList;
    for (const auto& key : state::Key) keyList = fmt::format("{}{}={}\n", keyList, key, app::describeHelpEntry(key));
    logf("\n{}", keyList);

    cnt = 30;
    startRefreshTimer();
}

void ViewController::registerViews() {
    const std::pair<const char*, QWidget*> entries[] = {
        {"TXcmd", ui_->TXcmd},
        {"RXcmd", ui_->RXcmd},
        {"NoticeMSGview", ui_->NoticeMSGview},
        {"errormsg", ui_->errormsg},
        {"ConnectStatus", ui_->ConnectStatus},
        {"ContainerView_MsgView", ui_->ContrainerView_MsgView},
        {"ContrainerView_WaitView", ui_->ContrainerView_WaitView},
        {"sID_value", ui_->sID_value},
        {"ACK_value", ui_->ACK_value},
        {"AlarmLED_value", ui_->AlarmLED_value},
        {"Torque_value", ui_->Torque_value},
        {"MaxTemp_value", ui_->MaxTemp_value},
        {"MinVolt_value", ui_->MinVolt_value},
        {"MaxVolt_value", ui_->MaxVolt_value},
        {"MaxLoad_value", ui_->MaxLoad_value},
        {"Kp_value", ui_->Kp_value},
        {"Ki_value", ui_->Ki_value},
        {"Kd_value", ui_->Kd_value},
        {"OverTemp_value", ui_->OverTemp_value},
        {"OverVolt_value", ui_->OverVolt_value},
        {"OverLoad_value", ui_->OverLoad_value},
        {"CalibrationAngle_value", ui_->CalibrationAngle_value},
        {"StatusError_value", ui_->StatusError_value},
        {"StatusDetail_value", ui_->StatusDetail_value},
        {"PresentVolt_value", ui_->PresentVolt_value},
        {"PresentTemp_value", ui_->PresentTemp_value},
        {"PresentLoad_value", ui_->PresentLoad_value},
    };
    for (const auto& [key, widget] : entries) {
        auto view = platform::widgetView(widget, pacingOf(key));
        views_[key] = view;
        // An entry is made once; a key that is taken already keeps its first view.
        if (!state::ObjectDictionaryArray.add(key, view)) logf("Registry key {} is taken; kept the first view", key);
    }
}

void ViewController::orderTabStops() {
    // Tab follows the layout: the fifteen settings in item order and their commands
    // (Read, Write), then the position panel: the position field, its commands and the
    // frame monitors, which show their whole line once they have the focus.
    QWidget* const order[] = {
        ui_->sID_value,     ui_->ACK_value,       ui_->AlarmLED_value,  ui_->Torque_value,
        ui_->MaxTemp_value, ui_->MinVolt_value,   ui_->MaxVolt_value,   ui_->MaxLoad_value,
        ui_->Kp_value,      ui_->Ki_value,        ui_->Kd_value,        ui_->OverTemp_value,
        ui_->OverVolt_value, ui_->OverLoad_value, ui_->CalibrationAngle_value,
        ui_->read,          ui_->detail_set,      ui_->angle,           ui_->relax,
        ui_->capture,       ui_->motor_set,       ui_->TXcmd,           ui_->RXcmd,
    };
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    // The live values only show what the servo reports: Tab passes them by, a click
    // still selects their text.
    for (QLineEdit* status : {ui_->StatusError_value, ui_->StatusDetail_value, ui_->PresentVolt_value,
                              ui_->PresentTemp_value, ui_->PresentLoad_value}) {
        status->setFocusPolicy(Qt::ClickFocus);
    }
}

void ViewController::startRefreshTimer() {
    // The refresh cycle sleeps while nothing is pending: each request written into
    // the state word arms one tick, which runs at the end of the event-loop turn that
    // wrote it (the turn is awake already) and 10 ms later at the latest; a tick is not
    // repeated until the next request. An idle program wakes for nothing here.
    refresh_ = new platform::SharedWakeTask([this] { refreshTick(); }, this);
    refresh_->latestTimer().setObjectName("refreshTimer");
    stateWordWatch_ = state::ToolbarFlag.watch([this] { armRefresh(); });
    // The first tick takes up whatever was asked for before the editor was there.
    armRefresh();
}

void ViewController::armRefresh() { refresh_->runSoon(std::chrono::milliseconds(kRefreshIntervalMs)); }

void ViewController::refreshTick() {
    if (platform::MainThreadGate::busy()) {
        // A tick that falls while the main thread is busy (a modal alert) is skipped,
        // not made up: the next one comes a tick after the main thread is free again.
        QPointer<ViewController> self(this);
        platform::MainThreadGate::whenFree([self] {
            if (self) self->armRefresh();
        });
        return;
    }
    update();
}

}  // namespace kestrel::editor
