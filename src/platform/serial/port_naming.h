#pragma once
// Port names. A USB serial adapter is named the way udev names it under
// /dev/serial/by-id ("usb-FTDI_FT232R_USB_UART_A9007UX1-if00-port0"), so that the
// "usb" prefix the program looks for is there. On a system without udev the same
// name is worked out here from sysfs.

#include <optional>
#include <string>

#include "platform/message.h"

namespace kestrel::platform::serial {

// Whether a port is one the program offers: USB adapters, whose names carry the
// "usb" prefix of /dev/serial/by-id.
inline bool isUsablePortName(const std::string& name) { return name.rfind("usb", 0) == 0; }

// "usb-<vendor>_<model>[_<serial>]-if<NN>[-port<N>]" for the tty `kernelName`
// ("ttyUSB0") when sysfs (under `sysfsRoot`, normally "/sys") shows it on a USB
// interface; the empty text otherwise.
std::string usbPortNameFromSysfs(const std::string& sysfsRoot, const std::string& kernelName);

// What sysfs tells about the USB device behind a tty.
struct UsbDeviceInfo {
    std::string vendorId;      // "0403"
    std::string productId;     // "6001"
    std::string manufacturer;  // "FTDI", or empty when the device does not say
    std::string product;       // "FT232R USB UART", or empty
    std::string release = {};  // the device's release number (bcdDevice, "0600"), or empty
    std::string driver = {};   // the tty's kernel driver ("ftdi_sio", "cdc_acm"), or empty
};

// The USB device behind the tty `kernelName` ("ttyUSB0"); none when it is not on USB.
std::optional<UsbDeviceInfo> usbDeviceInfoFromSysfs(const std::string& sysfsRoot, const std::string& kernelName);

// The same for a device path ("/dev/serial/by-id/usb-...", "/dev/ttyUSB0"), links resolved.
std::optional<UsbDeviceInfo> usbDeviceInfoOfDevice(const std::string& devicePath,
                                                   const std::string& sysfsRoot = "/sys");

// "FTDI FT232R USB UART (0403:6001)": for the user, as found (not cleaned for a name).
Message describeUsbDevice(const UsbDeviceInfo& info);

// One part of such a name, cleaned the way udev cleans it: surrounding white space
// dropped, inner runs of white space as one '_', and every character outside
// letters, digits, "#+-.:=@_" and valid UTF-8 sequences as '_'.
std::string cleanNamePart(const std::string& text);

}  // namespace kestrel::platform::serial
