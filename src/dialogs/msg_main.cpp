/*
 * Asks for confirmation and sends the chosen servo command. The constructor routes the three
 * buttons and Escape into MsgButton, which tells them apart by their "identifier" property. What
 * Confirm does depends on the content line, which is shared through the object dictionary: the
 * text found there at the moment of the click selects the command.
 */
#include "dialogs/msg_main.h"

#include <QShortcut>

#include "platform/qt/qt_mnemonic.h"
#include "platform/qt/qt_widget_view.h"
#include "platform/text_format.h"
#include "state/shared_state.h"
#include "ui_msg_main.h"

namespace kestrel::dialogs {

using platform::localized;
using platform::logLine;

MsgMain::MsgMain(QWidget* parent) : SwallowsMouse<QWidget>(parent), ui_(std::make_unique<Ui::MsgMain>()) {
    ui_->setupUi(this);
    // A QWidget subclass needs this attribute for Qt to paint a style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    for (QLabel* label : {ui_->ok_lab, ui_->cancel_lab}) {
        // Clicks on a label pass through to what lies beneath it, so the text does not block its
        // button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Dark grey on the light buttons; a click turns the label black.
        label->setStyleSheet("color: #30343c;");
        // The tags come from the form and must differ, or the second label would replace the first
        // in the map.
        taggedLabels_[label->property("tag").toInt()] = platform::widgetView(label);
    }
    ui_->okButton->setFixedSize(ui_->ok_lab->size());
    ui_->cancelButton->setFixedSize(ui_->cancel_lab->size());
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(ui_->okButton),
                                    static_cast<QAbstractButton*>(ui_->cancelButton),
                                    static_cast<QAbstractButton*>(ui_->closeButton)}) {
        connect(button, &QAbstractButton::clicked, this, [this, button] { MsgButton(button); });
    }
    // Escape answers the dialog as Cancel does; the shortcut acts only while the
    // dialog is shown.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { MsgButton(ui_->cancelButton); });
    viewDidLoad();
}

// Defined here because the header only declares Ui::MsgMain, and unique_ptr needs the full type to
// delete it.
MsgMain::~MsgMain() = default;

void MsgMain::viewDidLoad() {
    ui_->MsgTittle->setText(QString::fromStdString(localized("warning")));
    QString mnemonics;
    platform::setButtonLabel(ui_->ok_lab, ui_->okButton, QString::fromStdString(localized("Confirm")), mnemonics,
                             u'O');
    platform::setButtonLabel(ui_->cancel_lab, ui_->cancelButton, QString::fromStdString(localized("CancelBT")),
                             mnemonics, u'C');
    // MsgButton uses this without a null check; it is set during construction, before any click
    // can arrive.
    FunctionCMD = std::make_shared<protocol::Function>();
    state::ObjectDictionaryArray.add("_MsgContent", platform::widgetView(ui_->MsgContent));
}

void MsgMain::setTaggedLabelBlack(int tag) {
    // Uses find because operator[] would insert a null view for an unknown tag; such a tag is
    // simply ignored.
    if (const auto label = taggedLabels_.find(tag); label != taggedLabels_.end()) {
        label->second->setTextColor(platform::TextColor::Black);
    }
}

void MsgMain::MsgButton(QObject* sender) {
    // A null sender gives an empty identifier, which matches neither branch and sends nothing.
    const QString identifier = sender ? sender->property("identifier").toString() : QString();
    if (identifier == "cancel") {
        logLine("cancel");
        setTaggedLabelBlack(999);
    } else if (identifier == "ok") {
        logLine("ok");
        setTaggedLabelBlack(1000);
        const auto* content = state::ObjectDictionaryArray.find("_MsgContent");
        const std::string line = content ? content->text() : std::string();
        // Compares translated texts, so whoever fills the line must use the same "reboot" or
        // "reset" entry of the strings table. Any other wording sends no command, and the two
        // translations must differ, or reset would be taken for reboot.
        if (line == localized("reboot")) {
            FunctionCMD->Reboot_Servo();
        } else if (line == localized("reset")) {
            FunctionCMD->ResetServotoDefaultSetting();
        }
    }
    if (auto* container = state::ObjectDictionaryArray.find("ContainerView_MsgView")) container->setHidden(true);
}

QLabel* MsgMain::MsgTittle() const { return ui_->MsgTittle; }
QLabel* MsgMain::MsgContent() const { return ui_->MsgContent; }

}  // namespace kestrel::dialogs
