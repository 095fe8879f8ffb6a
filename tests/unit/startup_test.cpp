// The entry point's parameter tables and their log lines, and the shared state's
// "no value" that differs from the empty text.

#include <gtest/gtest.h>

#include "app/startup_tables.h"
#include "platform/fakes/fakes.h"
#include "state/shared_state.h"

namespace kestrel::app {
namespace {

using namespace state;

// Calls buildStartupTables and inspects what it leaves in the shared Key and Msg tables and in the
// log. Those tables are global, so each test resets the shared state before it starts and again at
// its end. FakeServices is set up before the tables are built, so that the log lines land where
// the test can read them.
TEST(Startup, LogsTheKeyCountAndOneLinePerKey) {
    platform::fakes::FakeServices services;
    resetSharedState();
    buildStartupTables();

    std::vector<std::string> expected = {"Key count=15"};
    const char* keys[] = {"InitServo", "ACK",      "AlarmLED", "TorquPolicy", "MaxTemp",  "MinVolt",  "MaxVolt",
                          "MaxLoad",   "Kp",       "Ki",       "Kd",          "OverTemp", "OverVolt", "OverLoad",
                          "CalibrationAngle"};
    // Positions count from 0, so the lines run from "i=0,InitServo" to "i=14,CalibrationAngle".
    for (int i = 0; i < 15; ++i) expected.push_back("i=" + std::to_string(i) + "," + keys[i]);
    // Compares the whole log, so an extra line or a changed order fails as well.
    EXPECT_EQ(services.log->lines, expected);
    EXPECT_EQ(Key.size(), 15u);
    resetSharedState();
}

TEST(Startup, HelpTableHoldsListsForTheFirstFourKeysAndTextsForTheRest) {
    platform::fakes::FakeServices services;
    resetSharedState();
    buildStartupTables();

    // An entry is either a list or a single text. std::get throws if it holds the other kind, and
    // at throws if the key is missing.
    const auto& labels = std::get<std::vector<std::string>>(Msg.at("InitServo"));
    EXPECT_EQ(labels, (std::vector<std::string>{"系統沒有馬達", "系統有兩顆以上的馬達"}));
    EXPECT_EQ(std::get<std::vector<std::string>>(Msg.at("ACK")).size(), 3u);
    EXPECT_EQ(std::get<std::vector<std::string>>(Msg.at("TorquPolicy")).size(), 2u);
    // Entry 14 is stored under "CalibrationAngle" and is the text about the present current.
    EXPECT_EQ(std::get<std::string>(Msg.at("CalibrationAngle")),
              "This value shows present supplying current. The value is 200 times the actual current.");
    // A list is written in parentheses with one quoted, indented entry per line; a single text
    // comes back as it is.
    EXPECT_EQ(describeHelpEntry("AlarmLED"), "(\n    \"Show System Error Alarm LED\",\n    \"User Control LED\"\n)");
    EXPECT_EQ(describeHelpEntry("MinVolt"), "The minimum value of Vantor servo operating voltage.");
    resetSharedState();
}

TEST(SharedState, NoValueIsNotTheEmptyText) {
    resetSharedState();
    EXPECT_FALSE(CanUseKestrel == "true");
    // After the reset the flag has no value, so it is unequal even to the empty text, until that
    // text is assigned below.
    EXPECT_FALSE(CancelConnectFlag == "");
    EXPECT_TRUE(CancelConnectFlag != "");
    CancelConnectFlag = "";
    EXPECT_TRUE(CancelConnectFlag == "");
    resetSharedState();
}

}  // namespace
}  // namespace kestrel::app
