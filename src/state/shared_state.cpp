/*
 * Holds the state shared across the program as namespace-level variables, with one function that
 * puts them all back to their empty or zero values.
 */
#include "state/shared_state.h"

namespace kestrel::state {

std::vector<std::string> Key;
std::map<std::string, HelpEntry> Msg;

StateWord ToolbarFlag;
OptionalText CanUseKestrel;
OptionalText CancelConnectFlag;
OptionalText limitFlag;
OptionalText returnSTR;

std::array<std::uint8_t, 50> SerialCMD{};

platform::SerialPortList allSerialPortsInfo;
std::shared_ptr<platform::SerialPort> SelectSerial;
std::int32_t selectPort = 0;

platform::UiRegistry ObjectDictionaryArray;

std::map<std::string, std::string> textFieldValue;
std::map<std::string, std::string> ErrorMsgShowToMegView;

OptionalText filepath;

// A variable added above needs a line here too, or its value outlives the reset.
void resetSharedState() {
    Key.clear();
    Msg.clear();
    ToolbarFlag.reset();
    CanUseKestrel.reset();
    CancelConnectFlag.reset();
    limitFlag.reset();
    returnSTR.reset();
    SerialCMD.fill(0);
    allSerialPortsInfo.clear();
    // Gives up this reference only; the port object lives on while another shared_ptr holds it.
    SelectSerial.reset();
    selectPort = 0;
    ObjectDictionaryArray.clear();
    textFieldValue.clear();
    ErrorMsgShowToMegView.clear();
    filepath.reset();
}

}  // namespace kestrel::state
