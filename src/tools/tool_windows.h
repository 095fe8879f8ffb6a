#pragma once
// Opening the developer tools from the main window's Tools menu. Each tool has at
// most one window; asking again brings the open one to the front.

#include <memory>

#include "platform/file_panels.h"

class QWidget;

namespace kestrel::tools {

void showStringsTableConverter(QWidget* owner, std::shared_ptr<platform::FilePanels> panels);
void showHeaderBrowser(QWidget* owner, std::shared_ptr<platform::FilePanels> panels);

}  // namespace kestrel::tools
