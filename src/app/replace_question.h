#pragma once
// The question before a save replaces a file that the save panel did not ask about:
// the program adds the file's ending ("strings" becomes "strings.h") after the panel
// has checked the name typed. Every such save asks in the same words.

#include <string>

namespace kestrel::app {

// True when nothing of that name is there, or the user chose Replace. A symbolic
// link, even one to nothing, is a file of that name. Return and Escape keep the file.
bool mayReplace(const std::string& path);

}  // namespace kestrel::app
