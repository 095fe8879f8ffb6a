#pragma once
// The process-wide state through which the program's parts meet. Every global lives
// for the whole process and is touched only on the main thread.
//
// A text that may hold "no value" is an OptionalText: std::nullopt is no value, which
// is different from the empty text, and comparing it with any text is false.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/serial_port.h"
#include "platform/ui_registry.h"
#include "state/state_word.h"

namespace kestrel::state {

using OptionalText = std::optional<std::string>;
using HelpEntry = std::variant<std::vector<std::string>, std::string>;

// The parameter key list and the parameter help table, built by the entry point.
extern std::vector<std::string> Key;
extern std::map<std::string, HelpEntry> Msg;

// The state word and its companion flags. Every write of a request into the state
// word wakes the refresh cycle (state_word.h); the flags and the reply text start
// nothing by themselves: the cycle reads them only while acting on a request.
extern StateWord ToolbarFlag;
extern OptionalText CanUseKestrel;
extern OptionalText CancelConnectFlag;
extern OptionalText limitFlag;
extern OptionalText returnSTR;

// The command frame buffer: zero between commands.
extern std::array<std::uint8_t, 50> SerialCMD;

// The usable-port registry, the chosen port and its position in the registry.
extern platform::SerialPortList allSerialPortsInfo;
extern std::shared_ptr<platform::SerialPort> SelectSerial;
extern std::int32_t selectPort;

// The UI registry. It exists from the start, so that no view that registers early
// can be lost, whatever order the views load in.
extern platform::UiRegistry ObjectDictionaryArray;

// The last-read value table and the status text table ("Error", "Detail").
extern std::map<std::string, std::string> textFieldValue;
extern std::map<std::string, std::string> ErrorMsgShowToMegView;

// The folder whose header files the header browser lists.
extern OptionalText filepath;

// The two remaining globals hold objects of the layers above: the shared command
// object `FunctionCMD` lives with the protocol (protocol/function.h) and the
// controller instance `appdelegate` with the application (app/app_delegate.h).

// Puts every global of this file back to its start-up value (for tests that run the program's
// parts one after another in one process).
void resetSharedState();

}  // namespace kestrel::state
