#pragma once
// Port names. A USB serial adapter is named the way udev names it under
// /dev/serial/by-id ("usb-FTDI_FT232R_USB_UART_A9007UX1-if00-port0"), so that the
// "usb" prefix the program looks for is there. On a system without udev the same
// name is worked out here from sysfs.

#include <string>

namespace kestrel::platform::serial {

// "usb-<vendor>_<model>[_<serial>]-if<NN>[-port<N>]" for the tty `kernelName`
// ("ttyUSB0") when sysfs (under `sysfsRoot`, normally "/sys") shows it on a USB
// interface; the empty text otherwise.
std::string usbPortNameFromSysfs(const std::string& sysfsRoot, const std::string& kernelName);

// One part of such a name, cleaned the way udev cleans it: surrounding white space
// dropped, inner runs of white space as one '_', and every character outside
// letters, digits, "#+-.:=@_" and valid UTF-8 sequences as '_'.
std::string cleanNamePart(const std::string& text);

}  // namespace kestrel::platform::serial
