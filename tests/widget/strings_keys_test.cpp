// Every key the program looks up has a text in every language's strings table: the
// keys written in the source as localized("...") or message("...", "English"), and
// the keys that tables in the code hold (captions, tooltips, choices, parameter
// labels, status messages), found by recording the lookups while the editor and the
// decoders run. A text built from pieces carries its English beside its key, for the
// log and the files: the English table says the same.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QResizeEvent>

#include <filesystem>
#include <fstream>
#include <map>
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

std::string sourceText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> sourceFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(KESTREL_SOURCE_DIR)) {
        const auto ext = entry.path().extension();
        if (ext == ".cpp" || ext == ".h") files.push_back(entry.path());
    }
    return files;
}

std::set<std::string> keysWrittenInTheSource() {
    std::set<std::string> keys;
    const std::regex call(R"re(localized\(\s*"((?:[^"\\]|\\.)*)"\s*\))re");
    for (const auto& file : sourceFiles()) {
        const std::string source = sourceText(file);
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) keys.insert((*it)[1]);
    }
    return keys;
}

// message("key", "English" "more English", ...): each key with its English, as the
// strings file writes it (the escapes of the literals kept).
std::map<std::string, std::set<std::string>> messagesWrittenInTheSource() {
    std::map<std::string, std::set<std::string>> messages;
    const std::regex call(R"re(message\(\s*"(\w+)"\s*,\s*((?:"(?:[^"\\]|\\.)*"\s*)+))re");
    const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    for (const auto& file : sourceFiles()) {
        const std::string source = sourceText(file);
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) {
            const std::string literals = (*it)[2];
            std::string english;
            for (std::sregex_iterator piece(literals.begin(), literals.end(), literal); piece != end; ++piece) {
                english += (*piece)[1];
            }
            messages[(*it)[1]].insert(english);
        }
    }
    return messages;
}

platform::StringsParseResult projectTable(const char* language) {
    std::ifstream in(platform::stringsPath(KESTREL_RESOURCE_DIR, language));
    std::stringstream text;
    text << in.rdbuf();
    return platform::parseStringsText(text.str());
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
    for (const auto& [key, english] : messagesWrittenInTheSource()) keys.insert(key);
    // The scan must have found the program's keys, or it checks nothing.
    ASSERT_TRUE(keys.count("Not_connect"));
    ASSERT_TRUE(keys.count("ToolTip_calibration_angle"));
    ASSERT_TRUE(keys.count("StatusErrorMsg7"));
    ASSERT_TRUE(keys.count("ack_policy_2"));
    ASSERT_TRUE(keys.count("detection_motor"));
    ASSERT_TRUE(keys.count("NoticeMsg_present_load"));
    ASSERT_TRUE(keys.count("Serial Port %@ was disconnected from your Mac."));
    ASSERT_TRUE(keys.count("port_busy"));
    ASSERT_TRUE(keys.count("checkup_measured_settle"));

    for (const char* language : {"en", "zh-Hant"}) {
        const auto table = projectTable(language);
        ASSERT_FALSE(table.entries.empty()) << language;
        EXPECT_TRUE(table.problems.empty()) << language;
        for (const auto& key : keys) EXPECT_TRUE(table.entries.count(key)) << language << " lacks \"" << key << "\"";
    }
}

TEST(StringsTables, GiveEachBuiltTextTheEnglishBesideItsKey) {
    const auto messages = messagesWrittenInTheSource();
    ASSERT_TRUE(messages.count("port_busy")) << "the scan must find the program's messages";
    // The English form goes to the log and the files, the English table's text to the
    // window: one text, or the English window and its log would say different things.
    const auto english = projectTable("en");
    for (const auto& [key, forms] : messages) {
        EXPECT_EQ(forms.size(), 1u) << key << " has more than one English text in the code";
        const auto entry = english.entries.find(key);
        if (entry == english.entries.end()) continue;  // the test above reports it
        // The table holds the text unescaped, the code as a literal.
        std::string unescaped;
        const std::string& written = *forms.begin();
        for (std::size_t i = 0; i < written.size(); ++i) unescaped += written[i] == '\\' ? written[++i] : written[i];
        EXPECT_EQ(entry->second, unescaped) << key;
    }
}

}  // namespace
}  // namespace kestrel::widget_tests
