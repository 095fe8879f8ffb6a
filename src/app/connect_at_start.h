#pragma once
// kestrel --connect PORT: the program opens PORT as soon as its window is up, as
// picking PORT in the port settings dialog and confirming it would, with the same
// wait dialog and the same errors. PORT is a port's name as the dialog lists it
// ("usb-FTDI_...", "ttyS0") or its device, by any path that leads to it
// ("/dev/ttyUSB0", "/dev/serial/by-id/usb-..."). A desktop entry can so open one
// robot's board directly.

#include <string>

class QWidget;

namespace kestrel::app {

// The position of PORT in the usable-port registry, or -1.
int portPosition(const std::string& port);

// Picks PORT and starts the connection attempt in `window`, whose wait dialog is
// painted before the port is opened (the program pauses once the port is open); a
// PORT that is not there ends the attempt at once in the wait dialog, with the ports
// that are.
void connectAtStart(QWidget& window, const std::string& port);

}  // namespace kestrel::app
