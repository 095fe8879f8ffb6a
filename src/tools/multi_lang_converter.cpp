/*
 * Reads a key list and a value list from two text files and writes them out as one header file.
 * key() and value() each fill their own array through readList(); converter() asks for a target
 * and hands it to writeTable(), which builds the table from both arrays. The member filepath
 * carries the chosen path from readList() back to its caller and is separate from state::filepath,
 * which receives the output folder after a successful write. The lists may be read in either
 * order, and outcome() tells the user about entries left without a partner.
 */
#include "tools/multi_lang_converter.h"

#include <filesystem>

#include "app/replace_question.h"
#include "platform/qt/qt_close_keys.h"
#include "platform/text_format.h"
#include "state/shared_state.h"
#include "tools/output_file.h"
#include "tools/text_file.h"
#include "ui_multi_lang_converter.h"

namespace kestrel::tools {

using platform::localized;
using platform::logf;
using platform::logLine;
using platform::substituteObjects;

namespace fs = std::filesystem;

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A localized sentence with its "%@" places filled in order, then the reason.
std::string sentence(const std::string& text, const std::vector<std::string>& values, const std::string& reason = {}) {
    // For example, "%@ of %@" with 3 and 5 gives "3 of 5"; an empty reason adds no trailing space.
    const std::string out = substituteObjects(text, values);
    return reason.empty() ? out : out + " " + reason;
}

}  // namespace

MultiLangConverter::MultiLangConverter(std::shared_ptr<platform::FilePanels> panels, QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::MultiLangConverter>()), panels_(std::move(panels)) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    platform::closeOnEscapeAndCtrlW(*this);
    viewDidLoad();
    connect(ui_->key, &QPushButton::clicked, this, [this] { key(); });
    connect(ui_->value, &QPushButton::clicked, this, [this] { value(); });
    connect(ui_->converter, &QPushButton::clicked, this, [this] { converter(); });
}

// Defined here because unique_ptr needs the complete generated Ui class to delete it.
MultiLangConverter::~MultiLangConverter() = default;

void MultiLangConverter::viewDidLoad() {
    filepath.clear();
    setWindowTitle(qt(localized("converter_title")));
    ui_->intro->setText(qt(localized("converter_intro")));
    ui_->keyLabel->setText(qt(localized("converter_key_list")));
    ui_->valueLabel->setText(qt(localized("converter_value_list")));
    ui_->key->setText(qt(localized("converter_choose")));
    ui_->value->setText(qt(localized("converter_choose")));
    ui_->converter->setText(qt(localized("converter_convert")));
}

QString MultiLangConverter::keyPathText() const { return ui_->keypath->text(); }
QString MultiLangConverter::valuePathText() const { return ui_->valuepath->text(); }
QString MultiLangConverter::statusText() const { return ui_->status->text(); }

void MultiLangConverter::showStatus(const std::string& text) { ui_->status->setText(qt(text)); }

void MultiLangConverter::FileResult(const std::string& text) { logLine(text); }

// The path appears whenever a file was chosen, even an unreadable one, because readList() returns
// false only when the panel gave no file.
void MultiLangConverter::key() {
    if (readList(keyArray, localized("converter_key_list_read"))) ui_->keypath->setText(qt(filepath));
}

void MultiLangConverter::value() {
    if (readList(valueArray, localized("converter_value_list_read"))) ui_->valuepath->setText(qt(filepath));
}

bool MultiLangConverter::readList(std::vector<std::string>& list, const std::string& readText) {
    const platform::PanelAnswer answer = panels_->runOpenPanel({"txt"});
    if (answer.result == platform::kPanelCancel) logLine("Cancel button was pressed");
    // Without a chosen file, the earlier list and its path stay as they were.
    if (answer.result != platform::kPanelOK) return false;

    // The panel hands back the real local path, whatever characters it holds.
    filepath = answer.path;
    logf("file opened {}\n", filepath);
    TextFileRead read = readUtf8File(filepath);
    const bool readable = read.text.has_value();
    // Taken now, because the next step moves the text out of `read`.
    const std::size_t bytes = readable ? read.text->size() : 0;
    // An unreadable file empties the list, so that entries of an earlier file are not converted
    // under the new path.
    list = readable ? splitAtNewlines(withoutByteOrderMark(std::move(*read.text))) : std::vector<std::string>{};
    // The size only: a list may be many megabytes long.
    logf("List read: {} entries, {} bytes", list.size(), bytes);
    if (readable) {
        showStatus(sentence(readText, {std::to_string(list.size())}));
    } else {
        showStatus(sentence(localized("converter_list_unreadable"), {filepath}, read.error));
    }
    return true;
}

void MultiLangConverter::converter() {
    const platform::PanelAnswer answer = panels_->runSavePanel("h");
    if (answer.result == platform::kPanelCancel) logLine("Cancel");
    if (answer.result != platform::kPanelOK) return;
    writeTable(answer.path);
}

void MultiLangConverter::writeTable(const std::string& chosenPath) {
    const OutputFile out = outputFileFor(chosenPath);
    logLine("OK");
    logf("file saved {}\n{}", out.name, chosenPath);
    logf("HOME : {}", out.folder);
    // A target with an error ends here, before the user is asked anything and before a write is
    // tried.
    if (!out.error.empty()) {
        showStatus(sentence(localized("converter_write_failed"), {out.path()}, out.error));
        return;
    }
    // The save panel was answered for the chosen path. With an extension added the target is a
    // different path, so the user is asked about that one; a refusal leaves everything unchanged.
    if (out.extensionAdded && !app::mayReplace(out.path())) return;

    std::error_code ec;
    // Must be read before the write, since the file exists afterwards. symlink_status() looks at a
    // link itself, so a link whose target is gone still counts as something to replace.
    const bool replacing = fs::exists(fs::symlink_status(out.path(), ec));
    _FileSystem = std::make_unique<FileSystem>();
    _FileSystem->setDelegate(this);
    // Beside the text, the result carries the counts of unmatched keys and values that outcome()
    // reports.
    const StringsTableText table = buildStringsTable(keyArray, valueArray);
    if (!_FileSystem->CreatFile(out.folder, out.name, table.text)) {
        std::string failed = sentence(localized("converter_write_failed"), {out.path()}, _FileSystem->lastError());
        // CreatFile() replaces a file whole or not at all, so after a failure the user can be told
        // that the old one is kept.
        if (replacing) failed += "\n" + localized("converter_old_file_kept");
        showStatus(failed);
        return;
    }

    // The header browser lists the folder the last table went to.
    state::filepath = out.folder;
    showStatus(outcome(table, out.path()));
    // Reached only after a successful write, so whoever receives the signal can list the folder
    // with the new file in it.
    emit tableWritten(qt(out.folder));
}

// With 5 keys, 2 of them without a value, and no value without a key, the first sentence gives 5
// and the path, the second gives 2, and there is no third. The key count is read from keyArray
// again, so the array must still be the one the table was built from.
std::string MultiLangConverter::outcome(const StringsTableText& table, const std::string& path) const {
    std::string done = sentence(localized("converter_written"), {std::to_string(keyArray.size()), path});
    if (table.keysWithoutValue > 0) {
        done += " " + sentence(localized("converter_keys_without_value"), {std::to_string(table.keysWithoutValue)});
    }
    if (table.valuesWithoutKey > 0) {
        done += " " + sentence(localized("converter_values_without_key"), {std::to_string(table.valuesWithoutKey)});
    }
    return done;
}

}  // namespace kestrel::tools
