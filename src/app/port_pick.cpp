/*
 * Looks the picked port up in the registry again, first as the same object and then by name, and
 * updates the shared pick and position.
 */
#include "app/port_pick.h"

#include <algorithm>

#include "state/shared_state.h"

namespace kestrel::app {

using namespace state;

void followPickInRegistry() {
    if (!SelectSerial) return;
    auto found = std::find(allSerialPortsInfo.begin(), allSerialPortsInfo.end(), SelectSerial);
    if (found == allSerialPortsInfo.end()) {
        found = std::find_if(allSerialPortsInfo.begin(), allSerialPortsInfo.end(),
                             [](const auto& port) { return port->name() == SelectSerial->name(); });
    }
    if (found == allSerialPortsInfo.end()) {
        // SelectSerial stays set, so a later call can match the port by name once it is listed
        // again.
        selectPort = -1;
        return;
    }
    SelectSerial = *found;  // the registry's object for the port of that name
    selectPort = static_cast<std::int32_t>(found - allSerialPortsInfo.begin());
}

}  // namespace kestrel::app
