#include "dialogs/wait_main.h"

#include <QPointer>
#include <QProgressBar>

#include "dialogs/wait_content_view.h"
#include "platform/qt/qt_mnemonic.h"
#include "platform/qt/qt_widget_view.h"
#include "platform/text_format.h"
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
    viewDidLoad();
}

WaitMain::~WaitMain() = default;

void WaitMain::viewDidLoad() {
    ui_->WaitTittle->setText(QString::fromStdString(localized("Confirm")));
    ui_->WaitContent->setText(QString::fromStdString(localized("Serial_port_start_initialization")));
    QString mnemonics;
    platform::setButtonLabel(ui_->cancel, ui_->CloseButton, QString::fromStdString(localized("CancelBT")), mnemonics,
                             u'C');
    // The bar moves while the content line says the connection is being set up; any
    // other line (the controller does not answer, the port failed) ends the attempt.
    QPointer<QProgressBar> bar = ui_->busyIndicator;
    auto followAttempt = [bar](const std::string& text) {
        if (bar) showBusy(*bar, text == localized("Serial_port_start_initialization"));
    };
    state::ObjectDictionaryArray.add(
        "WaitContent", std::make_shared<WaitContentView>(platform::widgetView(ui_->WaitContent), followAttempt));
    state::ObjectDictionaryArray.add("CloseButtonView", platform::widgetView(ui_->CloseButtonView));
    state::CancelConnectFlag = "";
}

void WaitMain::WaitButton(QObject* sender) {
    if (sender && sender->property("identifier").toString() == "close") {
        state::ToolbarFlag = "MotorInitFail";
        state::CancelConnectFlag = "disconnect";
    }
    if (auto* container = state::ObjectDictionaryArray.find("ContrainerView_WaitView")) container->setHidden(true);
}

QLabel* WaitMain::WaitTittle() const { return ui_->WaitTittle; }
QLabel* WaitMain::WaitContent() const { return ui_->WaitContent; }
QWidget* WaitMain::CloseButtonView() const { return ui_->CloseButtonView; }
QAbstractButton* WaitMain::CloseButton() const { return ui_->CloseButton; }

}  // namespace kestrel::dialogs
