#include "dialogs/wait_main.h"

#include <QPointer>
#include <QProgressBar>

#include "dialogs/wait_content_view.h"
#include "platform/qt/qt_mnemonic.h"
#include "platform/qt/qt_widget_view.h"
#include "platform/text_format.h"
#include "protocol/diagnose_offer.h"
#include "state/shared_state.h"
#include "ui_wait_main.h"

namespace kestrel::dialogs {

using platform::localized;

namespace {

void showBusy(QProgressBar& bar, bool busy) {
    bar.setRange(0, busy ? 0 : 1);  // an empty range is Qt's moving busy bar
    bar.setVisible(busy);
}

}  // namespace

WaitMain::WaitMain(QWidget* parent) : SwallowsMouse<QWidget>(parent), ui_(std::make_unique<Ui::WaitMain>()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    ui_->cancel->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui_->cancel->setStyleSheet("color: #30343c;");  // dark on the light button
    ui_->CloseButton->setFixedSize(ui_->cancel->size());
    connect(ui_->CloseButton, &QPushButton::clicked, this, [this] { WaitButton(ui_->CloseButton); });
    // Like any button but close, it hides the dialog; then the doctor opens.
    connect(ui_->DiagnoseButton, &QPushButton::clicked, this, [this] {
        WaitButton(ui_->DiagnoseButton);
        protocol::openDiagnosis();
    });
    viewDidLoad();
}

WaitMain::~WaitMain() = default;

void WaitMain::viewDidLoad() {
    ui_->WaitContent->setText(QString::fromStdString(localized("Serial_port_start_initialization")));
    showAttempt(true);
    QString mnemonics;
    platform::setButtonLabel(ui_->cancel, ui_->CloseButton, QString::fromStdString(localized("CancelBT")), mnemonics,
                             u'C');
    // While the content line says the connection is being set up the bar moves and
    // the title says so; any other line (the controller does not answer, the port
    // failed) ends the attempt, and the title says that. Once the attempt has ended,
    // the connection doctor is offered beside the close button, when the program has one.
    ui_->DiagnoseButton->setText(QString::fromStdString(localized("doctor_diagnose_button")));
    QPointer<WaitMain> self = this;
    auto followAttempt = [self](const std::string& text) {
        if (self) self->showAttempt(text == localized("Serial_port_start_initialization"));
    };
    state::ObjectDictionaryArray.add(
        "WaitContent", std::make_shared<WaitContentView>(platform::widgetView(ui_->WaitContent), followAttempt));
    state::ObjectDictionaryArray.add("CloseButtonView", platform::widgetView(ui_->CloseButtonView));
    state::CancelConnectFlag = "";
}

void WaitMain::showAttempt(bool connecting) {
    showBusy(*ui_->busyIndicator, connecting);
    ui_->DiagnoseButton->setVisible(!connecting && protocol::diagnoseOffered());
    ui_->WaitTittle->setText(QString::fromStdString(localized(connecting ? "wait_title_connecting" : "wait_title_failed")));
}

void WaitMain::WaitButton(QObject* sender) {
    if (sender && sender->property("identifier").toString() == "close") {
        state::ToolbarFlag = "MotorInitFail";
        state::CancelConnectFlag = "disconnect";
        // Given up: the message area asks for a port again.
        if (auto* message = state::ObjectDictionaryArray.find("errormsg")) {
            message->setText(localized("Please_choose_COM_Port_and_Connect_to_device"));
        }
    }
    if (auto* container = state::ObjectDictionaryArray.find("ContrainerView_WaitView")) container->setHidden(true);
}

QLabel* WaitMain::WaitTittle() const { return ui_->WaitTittle; }
QLabel* WaitMain::WaitContent() const { return ui_->WaitContent; }
QWidget* WaitMain::CloseButtonView() const { return ui_->CloseButtonView; }
QAbstractButton* WaitMain::CloseButton() const { return ui_->CloseButton; }
QAbstractButton* WaitMain::DiagnoseButton() const { return ui_->DiagnoseButton; }

}  // namespace kestrel::dialogs
