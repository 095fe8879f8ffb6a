#pragma once
// Drop-down lists open as wide as their longest entry, however narrow the closed box:
// "1 Reply to read and status commands" is read whole, not as "1 Rep…mands".

class QComboBox;
class QWidget;

namespace kestrel::platform {

// Keeps the popup of `box` at least as wide as its widest entry, as the entries change.
void widenPopupToEntries(QComboBox& box);

// The same for every drop-down list inside `root`.
void widenPopupsToEntries(QWidget& root);

}  // namespace kestrel::platform
