// Every key the program looks up has a text in every language's strings table: the
// keys written in the source as localized("...") and the keys that tables in the
// code hold (captions, tooltips, choices, parameter labels, status messages), found
// by recording the lookups while the editor and the decoders run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QResizeEvent>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/app_delegate.h"
#include "app/startup_tables.h"
#include "editor/view_controller.h"
#include "platform/fakes/fakes.h"
#include "platform/services.h"
#include "platform/strings_file.h"
#include "protocol/parameter_map.h"
#include "protocol/status_decoding.h"
#include "state/shared_state.h"

namespace kestrel::widget_tests {
namespace {

namespace fs = std::filesystem;

class RecordingStrings : public platform::StringsTable {
public:
    std::string localized(const std::string& key) const override {
        keys.insert(key);
        return key;
    }
    mutable std::set<std::string> keys;
};

std::set<std::string> keysWrittenInTheSource() {
    std::set<std::string> keys;
    const std::regex call(R"re(localized\(\s*"((?:[^"\\]|\\.)*)"\s*\))re");
    for (const auto& entry : fs::recursive_directory_iterator(KESTREL_SOURCE_DIR)) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) keys.insert((*it)[1]);
    }
    return keys;
}

std::set<std::string> keysLookedUpByTheEditorAndDecoders() {
    auto strings = std::make_shared<RecordingStrings>();
    platform::fakes::FakeServices services;
    platform::services().strings = strings;
    app::resetProgramState();
    app::buildStartupTables();
    {
        editor::ViewController editor;
        QResizeEvent resize(QSize(1024, 768), QSize(1024, 768));
        QApplication::sendEvent(&editor, &resize);
        for (const char* word : {"MotorInitOK", "RebootServo", "ResetServo"}) {
            state::ToolbarFlag = word;
            editor.update();
        }
        // Hover help over every row (the status rows with and without a list).
        for (double y = 70; y < 650; y += 1) editor.mouseMoved(QPointF(500, y));
        editor.ConnectTimeout();
        editor.cnt = 1;
        editor.ConnectTimeout();
        app::AppDelegate delegate;
        auto outlet = [] { return std::make_shared<platform::fakes::InMemoryView>(); };
        delegate.menus = {outlet(), outlet(), outlet(), outlet(), outlet(), outlet(), outlet(), outlet(), outlet()};
        delegate.applicationDidFinishLaunching();
        const platform::SerialPortList ports = {std::make_shared<platform::fakes::FakeSerialPort>("usb-a", "/dev/a")};
        delegate.postUserNotificationForConnectedPorts(ports);
        delegate.postUserNotificationForDisconnectedPorts(ports);
    }
    protocol::statusErrorList(0xFF);
    protocol::statusDetailList(0xFF, true);
    protocol::statusDetailList(0xFF, false);
    for (int number = 1; number <= 20; ++number) strings->keys.insert(protocol::parameterItem(number)->labelKey);
    app::resetProgramState();
    return strings->keys;
}

TEST(StringsTables, HoldEveryKeyTheProgramLooksUp) {
    std::set<std::string> keys = keysWrittenInTheSource();
    const auto looked = keysLookedUpByTheEditorAndDecoders();
    keys.insert(looked.begin(), looked.end());
    // The scan must have found the program's keys, or it checks nothing.
    ASSERT_TRUE(keys.count("Not_connect"));
    ASSERT_TRUE(keys.count("ToolTip_calibration_angle"));
    ASSERT_TRUE(keys.count("StatusErrorMsg7"));
    ASSERT_TRUE(keys.count("ack_policy_2"));
    ASSERT_TRUE(keys.count("detection_motor"));
    ASSERT_TRUE(keys.count("NoticeMsg_present_load"));
    ASSERT_TRUE(keys.count("Serial Port %@ was disconnected from your Mac."));

    for (const char* language : {"en", "zh-Hant"}) {
        const auto path = platform::stringsPath(KESTREL_RESOURCE_DIR, language);
        std::ifstream in(path);
        ASSERT_TRUE(in) << path;
        std::stringstream text;
        text << in.rdbuf();
        const auto table = platform::parseStringsText(text.str());
        EXPECT_TRUE(table.problems.empty()) << path;
        for (const auto& key : keys) EXPECT_TRUE(table.entries.count(key)) << language << " lacks \"" << key << "\"";
    }
}

}  // namespace
}  // namespace kestrel::widget_tests
