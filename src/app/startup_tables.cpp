/*
 * Fills the shared Key list and the Msg help table, and turns single help entries into text.
 * buildStartupTables() pairs keys with help texts purely by position and logs each pair's key.
 * describeHelpEntry() reads Msg, so it finds entries only after the tables have been built.
 */
#include "app/startup_tables.h"

#include "platform/text_format.h"
#include "state/shared_state.h"

namespace kestrel::app {

using namespace state;

namespace {

// Built on the first call and kept from then on. The order is the contract: entry i belongs to
// Key[i], so a key added, removed or moved needs the same change here. An entry holds either a
// list of texts or one text, and describeHelpEntry() prints the two differently.
const std::vector<HelpEntry>& helpTexts() {
    static const std::vector<HelpEntry> texts = {
        std::vector<std::string>{"系統沒有馬達", "系統有兩顆以上的馬達"},
        std::vector<std::string>{"Only STAT command reply", "Only EEPROM/RAM RAED and STAT commands reply",
                                 "All commands reply"},
        std::vector<std::string>{"Show System Error Alarm LED", "User Control LED"},
        std::vector<std::string>{"Disable Shut Down Operation",
                                 "Shut Down Servo When Voltage/Current/Temperature Is Over The Setting Value"},
        std::string("The limitation of Vantor servo operating temperature. The value is in degrees Celsius."),
        std::string("The minimum value of Vantor servo operating voltage."),
        std::string("The maximum value of Vantor servo operating voltage."),
        std::string("The max value of Vantor servo operating current."),
        std::string("Servo position control parameter, proportional gain constant Kp. Output torque applied to "
                    "motor is adjusted by multiplying Kp and current position error"),
        std::string("Servo position control parameter, integral gain constant Ki. Output torque applied to motor "
                    "is adjusted by multiplying Ki and summation of error over operating time."),
        std::string("Servo position control parameter, derivative gain constant Ki. Output torque applied to "
                    "motor is adjusted by multiplying Kd and slope of error over operating time."),
        std::string("Over temperature error check period. The value is 10ms/Tick. For example, 120 ms is "
                    "represented as value 12."),
        std::string("Over/under voltage error check period. The value is 10ms/Tick. For example, 120 ms is "
                    "represented as value 12."),
        std::string("Over current error check period. The value is 10ms/Tick. For example, 120 ms is "
                    "represented as value 12."),
        std::string("This value shows present supplying current. The value is 200 times the actual current."),
    };
    return texts;
}

}  // namespace

void buildStartupTables() {
    Key.clear();
    Key = {"InitServo", "ACK",      "AlarmLED", "TorquPolicy", "MaxTemp",  "MinVolt",  "MaxVolt",
           "MaxLoad",   "Kp",       "Ki",       "Kd",          "OverTemp", "OverVolt", "OverLoad",
           "CalibrationAngle"};
    platform::logf("Key count={}", Key.size());

    // The loop only adds or overwrites entries, so without this a key no longer in Key would keep
    // its old help text.
    Msg.clear();
    const auto& texts = helpTexts();
    // The index is not checked against texts, which must have at least as many entries as Key.
    // "Kp", at index 8, gets texts[8], the one on proportional gain.
    for (std::size_t i = 0; i < Key.size(); ++i) {
        Msg[Key[i]] = texts[i];
        platform::logf("i={},{}", i, Key[i]);
    }
}

std::string describeHelpEntry(const std::string& key) {
    const auto it = Msg.find(key);
    // An unknown key is answered with this text rather than an error, and Msg is left unchanged
    // because find() adds nothing.
    if (it == Msg.end()) return "(null)";
    // get_if gives null when the entry is not a list; it is then taken to be a single text and
    // returned without quotes.
    if (const auto* list = std::get_if<std::vector<std::string>>(&it->second)) {
        // Texts that are not plain words print in quotes, as the log prints lists.
        std::vector<std::string> quoted;
        for (const auto& item : *list) quoted.push_back("\"" + item + "\"");
        return platform::describeList(quoted);
    }
    return std::get<std::string>(it->second);
}

}  // namespace kestrel::app
