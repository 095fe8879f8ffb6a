#pragma once
// The messages of the MCU's error reply (FF 05 F9 e FE), by its error code. They are
// used as they stand, never looked up in the strings table.

#include <string>

namespace kestrel::protocol {

// `code` is element 3 of the reply record ("0" to "4"); any other gives
// "Unknow Error Message".
std::string mcuErrorMessage(const std::string& code);

}  // namespace kestrel::protocol
