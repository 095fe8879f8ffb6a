/*
 * Shows the port registry in a combo box and writes the user's choice straight into the shared
 * `SelectSerial` and `selectPort`, which the connection code reads later. Row i of the combo
 * stands for entry i of `allSerialPortsInfo`, and the methods here index the registry by row on
 * that basis. A timer compares the registry's names with those last shown and rebuilds the list
 * when they differ. Confirming therefore passes no port along: it starts the attempt and closes
 * the dialog.
 */
#include "app/config.h"

#include <QTimer>

#include "app/app_delegate.h"
#include "app/connection_attempt.h"
#include "app/port_pick.h"
#include "app/remembered_settings.h"
#include "platform/qt/qt_combo_popup.h"
#include "platform/qt/qt_mnemonic.h"
#include "platform/qt/qt_style_cache.h"
#include "platform/serial/port_naming.h"
#include "platform/text_format.h"
#include "state/shared_state.h"
#include "ui_config.h"

namespace kestrel::app {

using namespace state;

using platform::localized;
using platform::logf;
using platform::logLine;

namespace {
// How often the list checks the usable-port registry for ports that came or went.
constexpr int kFollowPortsMs = 300;

// The port's USB maker and model from sysfs, and its device, for the list's tooltip.
// Device strings come from the device itself: shown escaped, never as markup.
QString portDetails(const platform::SerialPort& port) {
    QString details;
    if (const auto usb = platform::serial::usbDeviceInfoOfDevice(port.path())) {
        details = QString::fromStdString(platform::serial::describeUsbDevice(*usb).shown).toHtmlEscaped() + "<br>";
    }
    // The <qt> wrapper makes Qt treat the tooltip as rich text even when there is no USB line, so
    // that escaped characters are shown as themselves and not as entities.
    return "<qt>" + details + QString::fromStdString(port.path()).toHtmlEscaped() + "</qt>";
}

// In registry order, so the comparison with `shownNames_` also notices ports that merely changed
// places.
std::vector<std::string> registeredNames() {
    std::vector<std::string> names;
    for (const auto& port : allSerialPortsInfo) names.push_back(port->name());
    return names;
}
}  // namespace

Config::Config(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::Config>()) {
    ui_->setupUi(this);
    setModal(true);
    // Closing deletes the dialog, so it must be created with new and not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    viewDidLoad();

    // `activated` comes only from the user's own choice, so filling the list or preselecting a row
    // does not overwrite the shared pick. The tooltip uses `currentIndexChanged` because it has to
    // follow changes made by code as well.
    connect(ui_->portCombo, &QComboBox::activated, this, [this](int index) { comboBoxSelectionDidChange(index); });
    connect(ui_->portCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        ui_->portCombo->setToolTip(ui_->portCombo->itemData(index, Qt::ToolTipRole).toString());
    });
    connect(ui_->doneBT, &QPushButton::clicked, this, [this] { done(); });
    connect(ui_->cancel, &QPushButton::clicked, this, [this] { cancel(); });

    followPorts_ = new QTimer(this);
    connect(followPorts_, &QTimer::timeout, this, [this] {
        // Rebuilding only on a difference keeps the combo from being cleared at each tick.
        if (registeredNames() != shownNames_) reloadPorts();
    });
    followPorts_->start(kFollowPortsMs);
    // The order matters: the preselection searches the combo's rows, so they must be filled first,
    // and the popup is fitted to entries that exist.
    reloadPorts();
    preselectRememberedPort();
    platform::widenPopupToEntries(*ui_->portCombo);
}

// Defined here, where Ui::Config is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
Config::~Config() { platform::forgetPixmapsOfClosedDialogs(); }

// Until the user picks a port in this run, the one that opened last time is the pick,
// when it is there; otherwise the pick stays as it is.
void Config::preselectRememberedPort() {
    if (SelectSerial) return;
    const auto remembered = RememberedSettings().lastPort();
    if (!remembered) return;
    const int index = ui_->portCombo->findText(QString::fromStdString(*remembered));
    if (index < 0) return;
    ui_->portCombo->setCurrentIndex(index);
    // setCurrentIndex does not emit `activated`, so the pick is recorded by hand. The row is a
    // valid registry index because reloadPorts() has just filled the combo from the registry.
    SelectSerial = allSerialPortsInfo[static_cast<std::size_t>(index)];
    selectPort = index;
    logf("Port {} preselected: it opened last time", *remembered);
}

void Config::viewDidLoad() {
    setWindowTitle(platform::withoutMnemonic(QString::fromStdString(localized("port_setting"))));
    ui_->parameter->setText(QString::fromStdString(localized("config_parameter")));
    ui_->serialport->setText(QString::fromStdString(localized("config_serialport")));
    QString mnemonics;
    ui_->doneBT->setText(platform::withMnemonic(QString::fromStdString(localized("Confirm")), mnemonics, u'O'));
    ui_->cancel->setText(platform::withMnemonic(QString::fromStdString(localized("CancelBT")), mnemonics, u'C'));
}

// Used for log lines only; without the "identifier" property it is an empty string.
std::string Config::comboIdentifier() const {
    return ui_->portCombo->property("identifier").toString().toStdString();
}

// Also sets the confirm button, so each reload disables it when no ports are left.
int Config::numberOfItemsInComboBox() {
    const int count = static_cast<int>(allSerialPortsInfo.size());
    ui_->doneBT->setEnabled(count > 0);
    return count;
}

// An index outside the registry gives an empty name, not an error.
std::string Config::comboBoxObjectValueForItemAtIndex(int index) {
    std::string name;
    if (index >= 0 && static_cast<std::size_t>(index) < allSerialPortsInfo.size()) {
        name = allSerialPortsInfo[static_cast<std::size_t>(index)]->name();
    }
    logf("ID={}", comboIdentifier());
    logLine("PortName");
    logf("comboBox={},Name={}", index, name);
    return name;
}

// While `reloading_` is set, comboBoxSelectionDidChange() ignores calls, so rebuilding the rows
// cannot change the pick.
void Config::reloadPorts() {
    reloading_ = true;
    ui_->portCombo->clear();
    shownNames_.clear();
    const int count = numberOfItemsInComboBox();
    for (int i = 0; i < count; ++i) {
        shownNames_.push_back(comboBoxObjectValueForItemAtIndex(i));
        ui_->portCombo->addItem(QString::fromStdString(shownNames_.back()));
        ui_->portCombo->setItemData(i, portDetails(*allSerialPortsInfo[static_cast<std::size_t>(i)]),
                                    Qt::ToolTipRole);
    }
    // Show the pick where the port now is; the position the confirm opens follows.
    followPickInRegistry();
    // Adding the first row to an empty combo makes it current, so the index is set explicitly:
    // with `selectPort` 2 and two rows left it becomes -1, and no port looks picked.
    ui_->portCombo->setCurrentIndex(selectPort >= 0 && selectPort < count ? selectPort : -1);
    reloading_ = false;
}

void Config::comboBoxSelectionDidChange(int index) {
    if (reloading_ || index < 0 || static_cast<std::size_t>(index) >= allSerialPortsInfo.size()) return;
    const auto& port = allSerialPortsInfo[static_cast<std::size_t>(index)];
    logf("ID={}", comboIdentifier());
    logf("select={},Value={}", index, port->name());
    logLine(port->name());
    // The port and its position are two views of one pick and must change together.
    SelectSerial = port;
    selectPort = index;
}

void Config::done() {
    startConnectionAttempt();
    close();
}

// Starts no attempt, but a pick already made in the list stays recorded.
void Config::cancel() { close(); }

}  // namespace kestrel::app
