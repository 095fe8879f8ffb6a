// The connection doctor on made-up systems: a folder tree standing for /sys, /proc,
// /dev, /etc and udev's rules folders, with the user, udevadm, the system bus and
// the board answered in memory. Each situation must give its check the expected
// mark and fix, and leave every other check as it is on a healthy system.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "doctor/doctor.h"
#include "doctor/report_text.h"
#include "platform/services.h"
#include "platform/strings_file.h"
#include "protocol/mcu_contract.h"

namespace kestrel::doctor {
namespace {

namespace fs = std::filesystem;
using platform::system::DeviceNode;
using platform::system::Identity;
using platform::system::ProgramOutput;

constexpr unsigned kDialout = 20;
constexpr unsigned kAnn = 1000;

// ---------------------------------------------------------------------------
// The system beside the files: the user, the device nodes, udevadm, the bus.

struct MadeUpUser : platform::system::UserAccess {
    Identity who{kAnn, "ann", {kAnn, kDialout}};
    std::map<std::string, DeviceNode> nodes;
    std::set<std::string> openable;
    Identity identity() const override { return who; }
    std::optional<DeviceNode> node(const std::string& path) const override {
        const auto it = nodes.find(path);
        return it == nodes.end() ? std::nullopt : std::optional<DeviceNode>(it->second);
    }
    bool mayReadWrite(const std::string& path) const override { return openable.count(path) != 0; }
};

struct MadeUpPrograms : platform::system::ProgramRunner {
    std::optional<std::string> udevadmInfo;  // what `udevadm info` prints; none: no udevadm
    std::optional<ProgramOutput> run(const std::vector<std::string>& argv) const override {
        if (argv.at(0) != "udevadm" || !udevadmInfo) return std::nullopt;
        return ProgramOutput{0, *udevadmInfo};
    }
};

struct MadeUpBus : platform::system::SystemBus {
    std::optional<bool> modemManager = false;
    std::optional<bool> nameHasOwner(const std::string& name) const override {
        return name == "org.freedesktop.ModemManager1" ? modemManager : std::optional<bool>(false);
    }
};

// A board with one servo that answers every command at once; or a line that
// chatters (something else on the port, or the wrong speed): a block of noise
// whenever it is read, and no answer.
struct AnsweringBoard : BoardLine {
    Opened opened{false};
    int servos = 1;
    bool chatters = false;
    std::vector<Received> pending;
    OpenOutcome open(const std::string&) override { return opened; }
    bool send(const std::vector<std::uint8_t>& bytes) override {
        if (chatters) return true;
        if (bytes.at(2) == protocol::command::InitServo) {
            pending.push_back({{0xFF, 0x05, 0x90, static_cast<std::uint8_t>(servos), 0xFE}, Clock::now()});
        } else if (bytes.at(2) == protocol::command::ReadSetting) {
            pending.push_back({{0xFF, 0x07, 0x91, bytes.at(3), 0x00, 0x01, 0xFE}, Clock::now()});
        }
        return true;
    }
    std::optional<Received> receive(Clock::time_point deadline) override {
        if (chatters) return Received{{0x00, 0x17}, Clock::now()};
        if (pending.empty()) {
            std::this_thread::sleep_until(deadline);
            return std::nullopt;
        }
        Received next = pending.front();
        pending.erase(pending.begin());
        return next;
    }
    bool gone() const override { return false; }
    void close() override {}
};

// ---------------------------------------------------------------------------
// The file tree.

class MadeUpRoot {
public:
    // A folder of its own: ctest runs the cases side by side.
    MadeUpRoot() : root_(madeUpFolder()) {
        write("proc/1/comm", "systemd\n");
        write("proc/sys/kernel/dmesg_restrict", "1\n");
        write("etc/passwd", "root:x:0:0:root:/root:/bin/bash\nann:x:1000:1000:Ann:/home/ann:/bin/bash\n");
        write("etc/group", "root:x:0:\ndialout:x:20:ann\nann:x:1000:\n");
    }
    ~MadeUpRoot() { fs::remove_all(root_); }

    std::string path() const { return root_.string(); }

    void write(const std::string& path, const std::string& text) {
        fs::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path) << text;
    }
    void link(const std::string& path, const std::string& target) {
        fs::create_directories((root_ / path).parent_path());
        fs::create_symlink(target, root_ / path);
    }
    void remove(const std::string& path) { fs::remove_all(root_ / path); }

    struct Adapter {
        std::string kernel, vendor, product, maker, model, serial, driver;
        std::optional<int> latencyTimer;
    };
    // A USB serial adapter as sysfs and udev show it: the USB device, its interface,
    // the tty below it (a usb-serial port for ttyUSB, the interface itself for ttyACM),
    // its device node and its /dev/serial/by-id link.
    std::string plugIn(const Adapter& a) {
        const std::string usb = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-1";
        const std::string interface = usb + "/1-1:1.0";
        write(usb + "/idVendor", a.vendor + "\n");
        write(usb + "/idProduct", a.product + "\n");
        write(usb + "/manufacturer", a.maker + "\n");
        write(usb + "/product", a.model + "\n");
        write(usb + "/serial", a.serial + "\n");
        write(usb + "/bcdDevice", "0264\n");
        write(interface + "/bInterfaceNumber", "00\n");
        const bool acm = a.kernel.rfind("ttyACM", 0) == 0;
        const std::string portDevice = acm ? interface : interface + "/" + a.kernel;
        const std::string tty = portDevice + "/tty/" + a.kernel;
        write(tty + "/dev", "188:0\n");
        link(tty + "/device", acm ? "../../../1-1:1.0" : "../../../" + a.kernel);
        link("sys/class/tty/" + a.kernel, "../../" + tty.substr(4));
        if (!acm) write(portDevice + "/port_number", "0\n");
        link(portDevice + "/driver", "../../../../../../bus/usb-serial/drivers/" + a.driver);
        if (a.latencyTimer) write(portDevice + "/latency_timer", std::to_string(*a.latencyTimer) + "\n");
        write("dev/" + a.kernel, "");
        const std::string name = "usb-" + a.maker + "_" + a.model + (a.serial.empty() ? "" : "_" + a.serial) + "-if00" +
                                 (acm ? "" : "-port0");
        link("dev/serial/by-id/" + name, "../../" + a.kernel);
        return name;
    }
    void installRule(const std::string& folder, const std::string& name, const std::string& text) {
        write(folder.substr(1) + "/" + name, text);
    }
    void process(int pid, const std::string& name, const std::string& holds = "") {
        write("proc/" + std::to_string(pid) + "/comm", name + "\n");
        write("proc/" + std::to_string(pid) + "/cmdline", "/usr/bin/" + name + std::string(1, '\0'));
        if (!holds.empty()) link("proc/" + std::to_string(pid) + "/fd/3", holds);
    }

private:
    static fs::path madeUpFolder() {
        std::string pattern = testing::TempDir() + "kestrel-doctor-root.XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        return pattern;
    }

    fs::path root_;
};

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kRule = std::string(KESTREL_RESOURCE_DIR) + "/udev/70-kestrel-serial.rules";

// What udevadm prints for an adapter that Kestrel's rule took effect on.
const std::string kUdevWithRule =
    "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0\n"
    "N: ttyUSB0\nE: DEVNAME=/dev/ttyUSB0\nE: SUBSYSTEM=tty\nE: USEC_INITIALIZED=81234567\n"
    "E: ID_VENDOR_ID=1a86\nE: ID_MODEL_ID=7523\nE: ID_MM_DEVICE_IGNORE=1\nE: TAGS=:uaccess:seat:\n"
    "E: CURRENT_TAGS=:uaccess:seat:\n";
const std::string kUdevWithoutRule =
    "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0\n"
    "N: ttyUSB0\nE: DEVNAME=/dev/ttyUSB0\nE: SUBSYSTEM=tty\nE: USEC_INITIALIZED=81234567\n";

// A healthy system: a CH340 board, its user in dialout, Kestrel's rule in effect,
// neither ModemManager nor brltty, nobody else on the port, a board with one servo.
struct Situation {
    MadeUpRoot root;
    MadeUpUser user;
    MadeUpPrograms programs;
    MadeUpBus bus;
    AnsweringBoard board;
    MadeUpRoot::Adapter adapter{"ttyUSB0", "1a86", "7523", "1a86", "USB_Serial", "", "ch341", std::nullopt};

    Situation() {
        programs.udevadmInfo = kUdevWithRule;
        user.openable.insert("/dev/ttyUSB0");
        root.installRule("/usr/lib/udev/rules.d", "70-kestrel-serial.rules", fileText(kRule));
    }

    DoctorReport diagnose() {
        if (!adapter.kernel.empty()) {
            root.plugIn(adapter);
            user.nodes["/dev/" + adapter.kernel] = DeviceNode{0, kDialout, 0660, true};
        }
        const DoctorSystem system{platform::system::FileTree(root.path()), user, programs, bus, {}, 0, kRule};
        DoctorOptions options;
        options.settle = std::chrono::milliseconds(200);
        options.timeout = std::chrono::milliseconds(200);
        // A run that does not end by itself is stopped, which its marks then show.
        const auto stopAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        options.cancelled = [stopAt] { return std::chrono::steady_clock::now() > stopAt; };
        return runDoctor(system, board, options);
    }
};

struct Expected {
    Mark mark;
    std::string fix;  // a part of the fix text
};

struct Case {
    const char* name;
    std::function<void(Situation&)> arrange;
    std::map<std::string, Expected> changes;  // the checks that differ from the healthy system
};

const Expected kNotRun{Mark::Warning, ""};

const Case kCases[] = {
    {"healthy", [](Situation&) {}, {}},
    {"no_adapter",
     [](Situation& s) { s.adapter.kernel.clear(); },
     {{"adapters", {Mark::Failure, "sudo dmesg | tail"}},
      {"access", kNotRun},
      {"udev_rule", kNotRun},
      {"holders", kNotRun},
      {"latency", kNotRun},
      {"board", kNotRun},
      {"reply_time", kNotRun}}},
    {"not_in_the_group",
     [](Situation& s) {
         s.root.write("etc/group", "root:x:0:\ndialout:x:20:\nann:x:1000:\n");
         s.user.who.processGroups = {kAnn};
         s.user.openable.clear();
     },
     {{"access", {Mark::Failure, "sudo adduser ann dialout, then log out and in again"}}}},
    {"in_the_group_file_not_in_the_process",
     [](Situation& s) {
         s.user.who.processGroups = {kAnn};
         s.user.openable.clear();
     },
     {{"access", {Mark::Failure, "Log out and in again (or restart). In this terminal alone: newgrp dialout."}}}},
    {"rule_installed_not_in_effect",
     [](Situation& s) { s.programs.udevadmInfo = kUdevWithoutRule; },
     {{"udev_rule", {Mark::Warning, "sudo udevadm control --reload-rules && sudo udevadm trigger --action=add"}}}},
    {"rule_not_installed",
     [](Situation& s) { s.root.remove("usr/lib/udev/rules.d/70-kestrel-serial.rules"); },
     {{"udev_rule", {Mark::Warning, "sudo cp " + kRule + " /etc/udev/rules.d/"}}}},
    // The program's copy of the rule does not list the board's chip: installing it
    // would change nothing.
    {"rule_not_installed_and_not_listing_the_board",
     [](Situation& s) {
         s.root.remove("usr/lib/udev/rules.d/70-kestrel-serial.rules");
         s.adapter = {"ttyACM0", "2341", "0043", "Arduino", "Uno", "7563331", "cdc_acm", std::nullopt};
         s.user.openable = {"/dev/ttyACM0"};
     },
     {}},
    {"no_udevadm",
     [](Situation& s) { s.programs.udevadmInfo.reset(); },
     {{"udev_rule", {Mark::Warning, "Plug the adapter in again"}}}},
    {"modem_manager_not_ignoring",
     // A board whose chip the rule does not list (an Arduino-style CDC ACM board).
     [](Situation& s) {
         s.adapter = {"ttyACM0", "2341", "0043", "Arduino", "Uno", "7563331", "cdc_acm", std::nullopt};
         s.user.openable = {"/dev/ttyACM0"};
         s.programs.udevadmInfo = kUdevWithoutRule;
         s.bus.modemManager = true;
     },
     {{"modem_manager", {Mark::Warning, "sudo systemctl stop ModemManager"}}}},
    {"modem_manager_unknown",
     [](Situation& s) {
         s.bus.modemManager.reset();
         s.root.remove("proc/1");
     },
     {{"modem_manager", {Mark::Warning, "systemctl status ModemManager"}}, {"holders", {Mark::Warning, ""}}}},
    {"brltty_claims_the_ch340",
     [](Situation& s) {
         s.root.write("usr/bin/brltty", "");
         s.root.installRule("/usr/lib/udev/rules.d", "85-brltty.rules",
                            "# Device: 1A86:7523\n"
                            "ENV{PRODUCT}==\"1a86/7523/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"bm\", GOTO=\"brltty_usb_run\"\n");
     },
     {{"brltty", {Mark::Failure, "sudo apt remove brltty, then plug the adapter in again"}}}},
    {"brltty_installed_not_claiming",
     [](Situation& s) {
         s.root.write("usr/bin/brltty", "");
         s.root.installRule("/usr/lib/udev/rules.d", "85-brltty.rules",
                            "ENV{PRODUCT}==\"10c4/ea60/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"sk\"\n");
     },
     {}},
    {"an_unlocked_holder",
     [](Situation& s) {
         s.root.process(4242, "minicom", "/dev/ttyUSB0");
         s.root.process(4300, "bash");
     },
     {{"holders", {Mark::Failure, "Close minicom, or end it: kill 4242"}}}},
    // Blocks that answer nothing keep coming: the wait for the board still ends.
    {"a_chattering_line",
     [](Situation& s) { s.board.chatters = true; },
     {{"board", {Mark::Failure, "Check that the board has power"}}, {"reply_time", kNotRun}}},
    {"latency_timer_16_ms",
     [](Situation& s) {
         s.adapter = {"ttyUSB0", "0403", "6001", "FTDI", "FT232R_USB_UART", "A9007UX1", "ftdi_sio", 16};
     },
     {{"latency", {Mark::Warning, "echo 1 | sudo tee /sys/class/tty/ttyUSB0/device/latency_timer"}}}},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class DoctorOnMadeUpRoot : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        saved_ = platform::services().strings;
        auto table = platform::FileStringsTable::load(platform::stringsPath(KESTREL_RESOURCE_DIR, "en"));
        platform::services().strings = std::make_shared<platform::FileStringsTable>(std::move(table));
    }
    void TearDown() override { platform::services().strings = saved_; }

private:
    std::shared_ptr<platform::StringsTable> saved_;
};

TEST_P(DoctorOnMadeUpRoot, MarksAndFixes) {
    const Case& c = GetParam();
    Situation situation;
    c.arrange(situation);
    const DoctorReport report = situation.diagnose();
    const std::string text = reportText(report);
    RecordProperty("report", text);

    std::vector<std::string> ids;
    for (const auto& check : report.checks) ids.push_back(check.id);
    ASSERT_EQ(ids, checkOrder()) << text;
    for (const auto& check : report.checks) {
        const auto change = c.changes.find(check.id);
        if (change == c.changes.end()) {
            EXPECT_EQ(check.mark, Mark::Pass) << check.id << "\n" << text;
            EXPECT_EQ(check.fix, "") << check.id;
            continue;
        }
        EXPECT_EQ(check.mark, change->second.mark) << check.id << "\n" << text;
        EXPECT_NE(check.fix.find(change->second.fix), std::string::npos) << check.id << ": " << check.fix;
    }
}

INSTANTIATE_TEST_SUITE_P(Situations, DoctorOnMadeUpRoot, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::doctor
