// Port names and discovery: udev-style names from sysfs, the port folders, and the
// scan that lists each device once.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/serial/port_folders.h"
#include "platform/serial/port_naming.h"
#include "platform/serial/port_scan.h"

namespace kestrel::platform::serial {
namespace {

namespace fs = std::filesystem;

struct CleanCase {
    const char* in;
    const char* out;
};

// Spaces at both ends go, and a run of inner spaces becomes one underscore. Any other character
// that isn't allowed becomes an underscore of its own, so " (" turns into two: one for the space
// and one for the bracket. Valid UTF-8 is kept whole, while a stray byte such as 0xFF is replaced.
TEST(PortNaming, CleansNamePartsTheWayUdevDoes) {
    const CleanCase cases[] = {
        {"FT232R USB UART", "FT232R_USB_UART"},
        {"  padded  ", "padded"},
        {"two   spaces", "two_spaces"},
        {"Arduino (www.arduino.cc)", "Arduino__www.arduino.cc_"},
        {"a/b\\c", "a_b_c"},
        {"keep#+-.:=@_", "keep#+-.:=@_"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},  // valid UTF-8 stays
        {"bad\xff", "bad_"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanNamePart(c.in), c.out) << c.in;
}

// A small sysfs tree: one USB serial converter port, one CDC ACM interface, one
// on-board UART.
class FakeSysfs : public testing::Test {
protected:
    void SetUp() override {
        // An array rather than a string literal, because mkdtemp writes the final name into it.
        char name[] = "/tmp/kestrel-sysfs-XXXXXX";
        root_ = ::mkdtemp(name);
        const fs::path usb = root_ / "devices/pci0000:00/usb1/1-1";
        write(usb / "idVendor", "0403");
        write(usb / "idProduct", "6001");
        write(usb / "manufacturer", "FTDI");
        write(usb / "product", "FT232R USB UART");
        write(usb / "serial", "A9007UX1");
        write(usb / "1-1:1.0/bInterfaceNumber", "00");
        // The converter's tty hangs on a port folder below the USB interface, and its port_number
        // gives the "-port0" at the end of the name. The CDC ACM tty below links straight to its
        // interface, so its name ends at "-if00".
        write(usb / "1-1:1.0/ttyUSB0/port_number", "0");
        tty("ttyUSB0", usb / "1-1:1.0/ttyUSB0");

        const fs::path acm = root_ / "devices/pci0000:00/usb1/1-2";
        write(acm / "idVendor", "2341");
        write(acm / "idProduct", "0043");
        write(acm / "manufacturer", "Arduino (www.arduino.cc)");
        write(acm / "1-2:1.0/bInterfaceNumber", "00");
        tty("ttyACM0", acm / "1-2:1.0");

        // No folder above this one has USB ids, which is how a port is told to be no USB device.
        const fs::path uart = root_ / "devices/platform/serial8250/serial0";
        fs::create_directories(uart);
        tty("ttyS0", uart);
    }
    // remove_all deletes symbolic links themselves and doesn't follow them, so the device links do
    // no harm here.
    void TearDown() override { fs::remove_all(root_); }

    static void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        // The line break at the end imitates real sysfs files, so the code under test has to strip
        // it.
        std::ofstream(file) << text << "\n";
    }
    // Builds class/tty/<name>/device as a link into the device tree. The lookup starts from this
    // link and finds the USB folders above its target.
    void tty(const std::string& name, const fs::path& device) {
        const fs::path folder = root_ / "class/tty" / name;
        fs::create_directories(folder);
        fs::create_directory_symlink(device, folder / "device");
    }

    fs::path root_;
};

TEST_F(FakeSysfs, NamesUsbTtysLikeTheirByIdEntries) {
    EXPECT_EQ(usbPortNameFromSysfs(root_, "ttyUSB0"), "usb-FTDI_FT232R_USB_UART_A9007UX1-if00-port0");
    // No product or serial string: the product id stands in, no serial part.
    EXPECT_EQ(usbPortNameFromSysfs(root_, "ttyACM0"), "usb-Arduino__www.arduino.cc__0043-if00");
    // A port that isn't USB and a port that doesn't exist both give an empty name rather than an
    // error.
    EXPECT_EQ(usbPortNameFromSysfs(root_, "ttyS0"), "");
    EXPECT_EQ(usbPortNameFromSysfs(root_, "ttyUSB9"), "");
}

// The description is for people, so it keeps the maker's and product's texts as they are, brackets
// and spaces included, where the port name has underscores. The ids in brackets are vendor, then
// product. With neither text present, "USB device" stands in.
TEST_F(FakeSysfs, DescribesTheUsbDeviceBehindATty) {
    const auto ftdi = usbDeviceInfoFromSysfs(root_, "ttyUSB0");
    ASSERT_TRUE(ftdi);
    EXPECT_EQ(describeUsbDevice(*ftdi).english, "FTDI FT232R USB UART (0403:6001)");
    const auto acm = usbDeviceInfoFromSysfs(root_, "ttyACM0");
    ASSERT_TRUE(acm);
    EXPECT_EQ(describeUsbDevice(*acm).english, "Arduino (www.arduino.cc) (2341:0043)");
    EXPECT_EQ(describeUsbDevice({"1a86", "7523", "", ""}).english, "USB device (1a86:7523)");
    EXPECT_FALSE(usbDeviceInfoFromSysfs(root_, "ttyS0"));
    EXPECT_FALSE(usbDeviceInfoFromSysfs(root_, "ttyUSB9"));
}

// Real character devices for the scan: pseudo-terminals.
class Pty {
public:
    // The path stays empty if any step fails, and the test uses that to skip on systems without
    // pseudo-terminals. The master stays open for the object's lifetime, since the device at the
    // path goes away with it. ptsname returns a shared buffer, so the name is copied at once.
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) path_ = ::ptsname(master_);
    }
    ~Pty() {
        if (master_ >= 0) ::close(master_);
    }
    const std::string& path() const { return path_; }

private:
    int master_ = -1;
    std::string path_;
};

// The first folder holds two good links, a hidden one, a dangling one and a plain file; only the
// good ones may be listed. The second folder's link leads to a device already found, so it adds
// nothing.
TEST(PortScan, ListsEachEntryOfThePortFoldersOnce) {
    Pty a, b;
    if (a.path().empty() || b.path().empty()) GTEST_SKIP() << "no pseudo-terminals on this system";
    char name[] = "/tmp/kestrel-ports-XXXXXX";
    const fs::path first = ::mkdtemp(name);
    const fs::path second = first / "more";
    fs::create_directory(second);
    // The names run against the order of creation: the first link made is "usb-sim-b". The
    // expected list has "usb-sim-a" first, so the result must be sorted by name.
    fs::create_symlink(a.path(), first / "usb-sim-b");
    fs::create_symlink(b.path(), first / "usb-sim-a");
    fs::create_symlink(a.path(), second / "usb-same-device");  // already listed
    fs::create_symlink(b.path(), first / ".usb-hidden");
    fs::create_symlink("/nonexistent/pts/99", first / "usb-dangling");
    std::ofstream(first / "usb-plain-file") << "not a device\n";

    ScanPlaces places;
    // Leaves out the machine's own ports, which would make the result depend on where the test
    // runs.
    places.systemPorts = false;
    places.portFolders = {first.string(), second.string()};
    const auto found = scanPorts(places);
    const std::vector<PortEntry> expected = {{"usb-sim-a", b.path()}, {"usb-sim-b", a.path()}};
    EXPECT_EQ(found, expected);
    fs::remove_all(first);
}

// The order is command line, environment, default. "rel" is resolved against the working folder
// "/work". Of "/b::/a:/c/" the empty part is skipped, "/a" is already listed and "/c/" loses its
// slash. Without a runtime folder, null or empty, there is no default.
TEST(PortFolders, CombinesCommandLineEnvironmentAndDefault) {
    EXPECT_EQ(portFolderList({"/a", "rel"}, "/b::/a:/c/", "/run/user/7", "/work"),
              (std::vector<std::string>{"/a", "/work/rel", "/b", "/c", "/run/user/7/kestrel/ports"}));
    EXPECT_EQ(portFolderList({}, nullptr, nullptr, "/"), std::vector<std::string>{});
    EXPECT_EQ(defaultPortFolder("/run/user/7"), "/run/user/7/kestrel/ports");
    EXPECT_FALSE(defaultPortFolder(""));
}

}  // namespace
}  // namespace kestrel::platform::serial
