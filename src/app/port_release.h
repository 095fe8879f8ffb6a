#pragma once
// The program lets go of its serial port for another user of it (the connection
// doctor, which needs the port to itself, or another program after Connection ›
// Disconnect): the connection or the attempt ends as the wait dialog's close ends it
// (the fields disabled, late replies ignored), and the port is closed.

#include <string>

namespace kestrel::app {

// Whether the program has the device `devicePath` open as its port.
bool holdsPort(const std::string& devicePath);
// Whether a servo is connected through it (the editor is usable).
bool servoConnected();

void releasePort();

// Connection › Disconnect: lets go of the port the program holds, if any, and leaves
// the setting fields as the port's removal does (emptied and disabled). Nothing is sent.
void disconnectPort();

}  // namespace kestrel::app
