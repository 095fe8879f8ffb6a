#pragma once
// Qt's own texts in the chosen language: the buttons of its dialogs (Save, Cancel,
// Yes, No), the file dialog, the questions it asks ("already exists. Do you want to
// replace it?") and the context menus of text fields. They come from Qt's own
// translations (Debian's qt6-translations-l10n) in the folder Qt keeps them in.

#include <string>

namespace kestrel::app {

// Installs Qt's translation for the strings table `language` on the application
// (which must exist), from `folder` (Qt's own translations folder when empty); false,
// with a line in the log, when there is none for it. English installs nothing and
// answers true.
bool installQtTranslations(const std::string& language, const std::string& folder = {});

}  // namespace kestrel::app
