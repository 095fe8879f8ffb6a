#pragma once
// Keyboard mnemonics (Alt+letter) for texts that come from the strings table: marked
// on button texts that have none, and taken off a menu text that titles a window too.

#include <QString>

class QAbstractButton;
class QLabel;

namespace kestrel::platform {

// `text` with one mnemonic marked: an '&' before its first Latin letter or digit that
// no earlier button of the same dialog took (`taken` collects them, compared without
// case). A text without such a character, as a Chinese one, gets "(&<fallback>)"
// appended. An '&' in the text itself is shown as it stands.
QString withMnemonic(const QString& text, QString& taken, QChar fallback);

// `text` as a window title shows it: without the mnemonic mark a menu text carries
// ("&Kestrel" and "Kestrel(&K)" are "Kestrel"). "&&" stands for "&".
QString withoutMnemonic(const QString& text);

// For a label drawn over its button: shows `text` with its mnemonic, and the mnemonic
// clicks the button.
void setButtonLabel(QLabel* label, QAbstractButton* button, const QString& text, QString& taken, QChar fallback);

}  // namespace kestrel::platform
