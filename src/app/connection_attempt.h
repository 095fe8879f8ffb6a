#pragma once
// How a connection attempt ends early. An attempt runs from the confirm in the port
// settings dialog, which shows the wait dialog, until the servo answers, the
// countdown runs out or the user closes the wait dialog. Two things end it before
// that: there is no port at the chosen position, or the port reports an error (it
// cannot be opened, or cannot be written). Either way the user is told why at once,
// instead of a wait dialog that waits for nothing.

#include <string>

#include "platform/message.h"

namespace kestrel::app {

// Starts an attempt on the picked port (`selectPort`), as the port settings dialog's
// confirm does: the wait dialog is shown with its content line, the state word asks
// for the connection countdown, replies count again after an earlier cancel, and the
// port is opened. The editor's message area, which asks for a port until then, says
// nothing while the wait dialog speaks.
void startConnectionAttempt();
// The wait dialog and the message area as an attempt starts, and nothing else.
void showConnectionAttempt();

// Whether the wait dialog of an attempt is on screen.
bool connectionAttemptShown();

// No port at the chosen position: the wait dialog goes, the state word is cleared
// (no countdown starts) and the status line says the port is gone.
void endAttemptForMissingPort();

// The port reported `error` during the attempt: the countdown stops and the setting
// fields are disabled (the state word "MotorInitFail"); the wait dialog shows the
// error in full (the reason and what to do) with its close button, and the one-line
// status shows the reason.
void endAttemptForPortError(const platform::Message& error);

// What the wait dialog says when the countdown runs out: the controller does not
// answer, and, when another program has the chosen port open too (its reads may take
// the replies), which one, with the brltty or ModemManager advice where it applies.
std::string noAnswerText();

}  // namespace kestrel::app
