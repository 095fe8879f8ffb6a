#pragma once
// Port names. A USB serial adapter is named the way udev names it under
// /dev/serial/by-id ("usb-FTDI_FT232R_USB_UART_A9007UX1-if00-port0"), so that the
// "usb" prefix the program looks for is there. On a system without udev the same
// name is worked out here from sysfs.

#include <optional>
#include <string>

namespace kestrel::platform::serial {

// Whether a port is one the program offers: USB adapters, whose names carry the
// "usb" prefix of /dev/serial/by-id.
inline bool isUsablePortName(const std::string& name) { return name.rfind("usb", 0) == 0; }

// The USB device behind a tty, as sysfs shows it: the ids in hexadecimal ("0403",
// "6001") and the manufacturer and product texts when the device gives them.
struct UsbIdentity {
    std::string vendorId;
    std::string productId;
    std::string manufacturer;
    std::string product;
};

// Nothing when the tty `kernelName` ("ttyUSB0") is not on a USB interface.
std::optional<UsbIdentity> usbIdentityFromSysfs(const std::string& sysfsRoot, const std::string& kernelName);

// "usb-<vendor>_<model>[_<serial>]-if<NN>[-port<N>]" for the tty `kernelName`
// ("ttyUSB0") when sysfs (under `sysfsRoot`, normally "/sys") shows it on a USB
// interface; the empty text otherwise.
std::string usbPortNameFromSysfs(const std::string& sysfsRoot, const std::string& kernelName);

// One part of such a name, cleaned the way udev cleans it: surrounding white space
// dropped, inner runs of white space as one '_', and every character outside
// letters, digits, "#+-.:=@_" and valid UTF-8 sequences as '_'.
std::string cleanNamePart(const std::string& text);

}  // namespace kestrel::platform::serial
