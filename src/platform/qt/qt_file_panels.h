#pragma once
// Open and save panels as QFileDialog dialogs.

#include "platform/file_panels.h"

class QWidget;

namespace kestrel::platform {

class QtFilePanels : public FilePanels {
public:
    // `parent` returns the window the panel belongs to (may give nullptr).
    explicit QtFilePanels(QWidget* (*parent)() = nullptr) : parent_(parent) {}
    PanelAnswer runOpenPanel(const std::vector<std::string>& allowedTypes) override;
    PanelAnswer runSavePanel(const std::string& allowedType, const std::string& suggestedName = {}) override;
    PanelAnswer runFolderPanel() override;

private:
    QWidget* (*parent_)();
};

}  // namespace kestrel::platform
