#pragma once
// The style paints buttons, combo boxes and frames from pixmaps it keeps in Qt's
// pixmap cache, keyed by the palette of the widget it paints. Under the program's own
// palette every new dialog resolves a palette of its own, so the pixmaps of an alert
// or a port settings dialog that has closed can never be used again; left alone they
// stay until the cache is full (10 MB), tens of kilobytes for every plug cycle.
// Transient dialogs let them go when they close.

namespace kestrel::platform {

// Drops the style's cached pixmaps; the widgets still shown simply paint theirs anew.
void forgetPixmapsOfClosedDialogs();

}  // namespace kestrel::platform
