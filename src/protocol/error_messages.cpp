/*
 * Maps an error code to its fixed message by exact text comparison, so "01" or an empty code gets
 * the fallback.
 */
#include "protocol/error_messages.h"

namespace kestrel::protocol {

std::string mcuErrorMessage(const std::string& code) {
    if (code == "0") return "Packet CMD Error";
    if (code == "1") return "Packet Timerout";
    if (code == "2") return "Packet Length Error";
    if (code == "3") return "Packet Setting Over Range";
    if (code == "4") return "Packet Lost Servo Connecting";
    return "Unknow Error Message";
}

}  // namespace kestrel::protocol
