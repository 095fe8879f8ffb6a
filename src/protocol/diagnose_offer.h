#pragma once
// Where a connection fails (no servo answers, the port cannot be used), the program
// offers its connection doctor. The doctor's window lives on the top floor, which
// installs here how to open it; the decoder and the wait dialog below it only offer
// it. With nothing installed (tests, the command line) nothing is offered.

#include <functional>

namespace kestrel::protocol {

void setDiagnoseOffer(std::function<void()> open);
bool diagnoseOffered();
// Opens the doctor, when there is one.
void openDiagnosis();

}  // namespace kestrel::protocol
