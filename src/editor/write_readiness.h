#pragma once
// Whether the write-all command may run: every setting field must hold a value that
// came from the servo or that the user typed and its check accepts. An emptied field
// (the servo was lost, no servo was found) would otherwise be written as 0: bus ID 0,
// maximum temperature 0, and so on.

#include <vector>

namespace kestrel::editor {

// The setting items (1..15, ascending) whose field holds no value that may be written.
std::vector<int> settingsWithoutValue();

// The alert that says why nothing was written, naming the fields without a value.
void showWriteRefusedAlert(const std::vector<int>& items);

}  // namespace kestrel::editor
