#include "platform/qt/qt_file_panels.h"

#include <QFileDialog>
#include <QStringList>
#include <QUrl>

#include "platform/main_thread_gate.h"

namespace kestrel::platform {

namespace {

QString nameFilter(const std::vector<std::string>& types) {
    QStringList patterns;
    for (const auto& type : types) patterns << "*." + QString::fromStdString(type);
    return patterns.join(' ');
}

// Runs the dialog modally and hands back the chosen item's local path. The path comes
// from the URL's own local-file conversion, which decodes every escape.
PanelAnswer run(QFileDialog& dialog) {
    MainThreadGate::BusyScope modal;
    if (dialog.exec() != QDialog::Accepted) return {};
    const auto urls = dialog.selectedUrls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return {};
    return {kPanelOK, urls.front().toLocalFile().toStdString()};
}

}  // namespace

PanelAnswer QtFilePanels::runOpenPanel(const std::vector<std::string>& allowedTypes) {
    QFileDialog dialog(parent_ ? parent_() : nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(nameFilter(allowedTypes));
    return run(dialog);
}

PanelAnswer QtFilePanels::runSavePanel(const std::string& allowedType, const std::string& suggestedName) {
    QFileDialog dialog(parent_ ? parent_() : nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilter({allowedType}));
    if (!suggestedName.empty()) dialog.selectFile(QString::fromStdString(suggestedName));
    // The program adds the extension itself, exactly once.
    dialog.setDefaultSuffix(QString());
    return run(dialog);
}

PanelAnswer QtFilePanels::runFolderPanel() {
    QFileDialog dialog(parent_ ? parent_() : nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return run(dialog);
}

}  // namespace kestrel::platform
