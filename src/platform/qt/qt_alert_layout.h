#pragma once
// How an alert lays its texts out: wide enough for a path line, and a word longer
// than that line (a long path, most often) cut in the middle, where its start and its
// file name stay readable. The alert then offers the whole text under its details.

#include <QString>

class QMessageBox;

namespace kestrel::platform {

// Widens the box's text column to a path line (about 64 characters of its font, at
// most three quarters of the screen) and fits its message and informative text into
// it. Where a word had to be cut, the whole text is the box's detailed text, and
// every text of the box can be selected with the mouse.
void fitAlertTexts(QMessageBox& box, const QString& message, const QString& informative);

}  // namespace kestrel::platform
