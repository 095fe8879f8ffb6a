#pragma once
// Open and save panels. A panel runs modally and answers with the button that closed
// it and, when the user chose something, the chosen item's real local path (never a
// URL: a path holding spaces, "%" or other characters comes back exactly as it is on
// disk).

#include <string>
#include <vector>

namespace kestrel::platform {

// What a panel's run returns, as the toolkit's panels do: 1 when the user chose an
// item, 0 when the panel was cancelled.
constexpr int kPanelOK = 1;
constexpr int kPanelCancel = 0;

struct PanelAnswer {
    int result = kPanelCancel;
    std::string path;  // the chosen file or folder; empty unless result is kPanelOK
};

class FilePanels {
public:
    virtual ~FilePanels() = default;
    // Lets the user pick an existing file whose name ends in one of `allowedTypes`
    // (extensions without the dot, e.g. "txt").
    virtual PanelAnswer runOpenPanel(const std::vector<std::string>& allowedTypes) = 0;
    // Lets the user name a file to write; `allowedType` is the extension the panel
    // offers (e.g. "h"), `suggestedName` the file name it starts with (none when
    // empty). The answer is the path as the user gave it.
    virtual PanelAnswer runSavePanel(const std::string& allowedType, const std::string& suggestedName = {}) = 0;
    // Lets the user pick an existing folder.
    virtual PanelAnswer runFolderPanel() = 0;
};

}  // namespace kestrel::platform
