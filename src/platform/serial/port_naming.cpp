/*
 * Finds the USB device behind a tty in sysfs and words it either as a stable port name or as a
 * description for the user. usbPlaceOf() resolves the tty's device link and climbs to the USB
 * interface; the folder above that is the USB device, from which usbInfoAt() reads the ids and
 * descriptor strings. Both the name and the device info start with these two steps, and a failed
 * step gives an empty result, not an error. No state is kept, so each call reads sysfs afresh.
 */
#include "platform/serial/port_naming.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

namespace kestrel::platform::serial {

namespace fs = std::filesystem;

namespace {

// How far above the tty's device folder the USB interface may sit.
constexpr int kMaxLevelsToInterface = 3;

// A file that cannot be opened gives none, while one that opens but is empty gives an empty text;
// callers that use value_or("") treat the two alike. Only the first line counts, without its
// trailing white space.
std::optional<std::string> readAttribute(const fs::path& folder, const char* name) {
    std::ifstream in(folder / name);
    if (!in) return std::nullopt;
    std::string value;
    std::getline(in, value);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    return value;
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool isAllowedAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) return true;
    for (char allowed : std::string_view("#+-.:=@_"))
        if (c == allowed) return true;
    return false;
}

// Length of the valid UTF-8 sequence of two or more bytes at text[i], or 0.
std::size_t utf8SequenceLength(const std::string& text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 lie beyond the last
    // Unicode code point, so they count as invalid, as does a continuation byte in the lead
    // position.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    // A sequence cut short by the end of the text is refused before its missing bytes are read.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

std::string cleanNamePart(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;

    std::string out;
    // A run of white space is only remembered here; its '_' is written when the next character
    // arrives, so a run of any length gives one. "FT232R  USB UART" becomes "FT232R_USB_UART".
    bool inSpace = false;
    for (std::size_t i = begin; i < end;) {
        if (isSpace(text[i])) {
            inSpace = true;
            ++i;
            continue;
        }
        if (inSpace) {
            out += '_';
            inSpace = false;
        }
        if (isAllowedAscii(text[i])) {
            out += text[i++];
        } else if (const std::size_t length = utf8SequenceLength(text, i)) {
            out.append(text, i, length);
            i += length;
        } else {
            // Unusable bytes are replaced one by one and not merged as spaces are: "a//b" becomes
            // "a__b".
            out += '_';
            ++i;
        }
    }
    return out;
}

namespace {

// The two folders are equal when the tty hangs directly on the interface; usbPortNameFromSysfs()
// compares them to decide whether a port number belongs in the name.
struct UsbPlace {
    fs::path device;     // the tty's device folder
    fs::path interface;  // the USB interface it belongs to
};

// The tty's device is the USB interface itself (CDC ACM) or a port below it (USB
// serial converters, which number their ports).
std::optional<UsbPlace> usbPlaceOf(const std::string& sysfsRoot, const std::string& kernelName) {
    std::error_code error;
    // Links must be resolved first: climbing by parent_path() has to follow the real device tree,
    // not the path through class/tty. A tty without a device entry ends here.
    const fs::path device = fs::canonical(fs::path(sysfsRoot) / "class" / "tty" / kernelName / "device", error);
    if (error) return std::nullopt;
    fs::path interface = device;
    int levels = 0;
    while (!fs::exists(interface / "bInterfaceNumber", error)) {
        // The device folder itself and up to three folders above it are tried; the fourth step up
        // gives none. The root folder is its own parent, hence the last test.
        if (++levels > kMaxLevelsToInterface || !interface.has_parent_path() || interface == interface.parent_path())
            return std::nullopt;
        interface = interface.parent_path();
    }
    return UsbPlace{device, interface};
}

// The ids and descriptor strings of the USB device folder (the interface's parent).
std::optional<UsbDeviceInfo> usbInfoAt(const fs::path& usbDevice) {
    const auto vendorId = readAttribute(usbDevice, "idVendor");
    const auto productId = readAttribute(usbDevice, "idProduct");
    // Both ids are required because they stand in for missing strings; the strings themselves may
    // be empty.
    if (!vendorId || !productId) return std::nullopt;
    return UsbDeviceInfo{*vendorId, *productId, readAttribute(usbDevice, "manufacturer").value_or(""),
                         readAttribute(usbDevice, "product").value_or("")};
}

}  // namespace

std::optional<UsbDeviceInfo> usbDeviceInfoFromSysfs(const std::string& sysfsRoot, const std::string& kernelName) {
    const auto place = usbPlaceOf(sysfsRoot, kernelName);
    if (!place) return std::nullopt;
    auto info = usbInfoAt(place->interface.parent_path());
    if (!info) return std::nullopt;
    info->release = readAttribute(place->interface.parent_path(), "bcdDevice").value_or("");
    std::error_code error;
    // The link's target ends in the driver's name. When there is no such link, the path is empty
    // and so is the driver.
    info->driver = fs::read_symlink(place->device / "driver", error).filename().string();
    return info;
}

Message describeUsbDevice(const UsbDeviceInfo& info) {
    std::string text = info.manufacturer;
    if (!info.product.empty()) text += (text.empty() ? "" : " ") + info.product;
    // The maker and the model are the device's own words, the same in every language.
    const Message name = text.empty() ? message("port_usb_device", "USB device") : verbatim(text);
    return message("port_usb_description", "%@ (%@)", {name, verbatim(info.vendorId + ":" + info.productId)});
}

std::optional<UsbDeviceInfo> usbDeviceInfoOfDevice(const std::string& devicePath, const std::string& sysfsRoot) {
    std::error_code error;
    // A by-id link leads to a node such as /dev/ttyUSB0, whose file name is the kernel name that
    // sysfs goes by.
    const fs::path device = fs::canonical(devicePath, error);
    if (error || device.filename().empty()) return std::nullopt;
    return usbDeviceInfoFromSysfs(sysfsRoot, device.filename().string());
}

std::string usbPortNameFromSysfs(const std::string& sysfsRoot, const std::string& kernelName) {
    const auto place = usbPlaceOf(sysfsRoot, kernelName);
    if (!place) return {};
    const fs::path& device = place->device;
    const fs::path& interface = place->interface;
    const fs::path usbDevice = interface.parent_path();
    const auto info = usbInfoAt(usbDevice);
    const auto interfaceNumber = readAttribute(interface, "bInterfaceNumber");
    if (!info || !interfaceNumber) return {};

    // A descriptor string that is missing or has nothing usable gives way to its id.
    const std::string vendor = cleanNamePart(info->manufacturer);
    const std::string model = cleanNamePart(info->product);
    const std::string serial = cleanNamePart(readAttribute(usbDevice, "serial").value_or(""));

    // With manufacturer "FTDI", no product or serial, product id 6001 and interface 00, a tty
    // directly on its interface is named "usb-FTDI_6001-if00".
    std::string name = "usb-" + (vendor.empty() ? info->vendorId : vendor) + "_" +
                       (model.empty() ? info->productId : model);
    if (!serial.empty()) name += "_" + serial;
    name += "-if" + *interfaceNumber;
    // Only a port below the interface has a number of its own to add.
    if (device != interface) {
        if (const auto port = readAttribute(device, "port_number")) name += "-port" + *port;
    }
    return name;
}

}  // namespace kestrel::platform::serial
