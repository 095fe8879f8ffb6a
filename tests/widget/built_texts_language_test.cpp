// The texts the program builds from pieces (port failures and their advice, file and
// store reasons, snapshot and report file problems, the check-up's figures, limits
// and notes), made by the code that makes them with the Traditional Chinese table in
// use: what the window shows holds no English word. Only names stay in Latin letters:
// units and short abbreviations (s, PID, USB), the keys of files and items, paths,
// programs and the commands a user types, and what the system itself says (strerror,
// which follows the system's locale). The English form of each, for the log and the
// files, holds no Chinese.

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QTranslator>

#include "app/atomic_file.h"
#include "app/qt_translations.h"
#include "app/snapshot_store_file.h"
#include "app/store_lock.h"
#include "checkup/checkup_plan.h"
#include "checkup/checkup_report.h"
#include "checkup/thresholds.h"
#include "checkup/verdicts.h"
#include "platform/fakes/fakes.h"
#include "platform/posix/atomic_file.h"
#include "platform/serial/port_holders.h"
#include "platform/serial/port_naming.h"
#include "platform/serial/serial_device.h"
#include "platform/services.h"
#include "platform/strings_file.h"
#include "protocol/settings_snapshot.h"
#include "protocol/status_decoding.h"

namespace kestrel::widget_tests {
namespace {

namespace fs = std::filesystem;
using platform::Message;

// One text under test. `what` only labels failures; `names` are cut out of the text before it is
// searched for English words.
struct Built {
    std::string what;
    Message text;
    std::vector<std::string> names;  // what the case put in: paths, keys, programs
};

// Names that the texts themselves carry, the same in every language.
const std::vector<std::string> kNames = {"ModemManager", "brltty",  "Kestrel",   "kestrel",  "udev",      "sudo",
                                         "apt",          "remove",  "adduser",   "dialout",  "serial",    "rules",
                                         "JSON",         "true",    "false",     "running",  "completed", "cancelled",
                                         "no_answer"};

// The runs of more than three Latin letters left once the names are taken out.
std::vector<std::string> englishWords(std::string text, const std::vector<std::string>& names) {
    // With the shorter name first, "kestrel" would be cut from "kestrel-checkup" and leave
    // "checkup", seven letters, to be reported as an English word.
    std::vector<std::string> all = names;
    all.insert(all.end(), kNames.begin(), kNames.end());
    // The longest first, so that a name inside another does not cut it up.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (const auto& name : all) {
        // An empty name is skipped because find would match it at every position and the loop
        // would not end. A name becomes a space instead of vanishing, so that the letters on
        // either side do not join into a new word.
        for (auto at = text.find(name); !name.empty() && at != std::string::npos; at = text.find(name, at)) {
            text.replace(at, name.size(), " ");
        }
    }
    std::vector<std::string> words;
    std::string run;
    // The added space ends the last run, which would otherwise be lost when the text stops on a
    // letter.
    for (const char c : text + " ") {
        // The cast keeps bytes above 0x7F from reaching isalpha as negative values, which it does
        // not allow. The bytes of Chinese characters end a run as a space does.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            run += c;
            continue;
        }
        // "PID" has three letters and passes; a left-over "busy" has four and is reported.
        if (run.size() > 3) words.push_back(run);
        run.clear();
    }
    return words;
}

// Code points of the CJK blocks and their full-width punctuation.
bool holdsChinese(const std::string& text) {
    // Looks for the first byte of a three-byte UTF-8 sequence: 未 is E6 9C AA and is found by its
    // E6. Later bytes of a sequence lie between 80 and BF, so they are never taken for a first
    // byte. An ellipsis or a dash begins with E2 and does not count as Chinese. Text shorter than
    // three bytes gives false.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0xE3 || (lead >= 0xE4 && lead <= 0xE9) || lead == 0xEF) return true;
    }
    return false;
}

// Copied into a string because a later strerror call may overwrite the buffer. Cases list the
// result among their names, so the system's English is not held against the text.
std::string systemSays(int error) { return std::strerror(error); }

// Text that is not JSON: the parser's own words (after the place) are its English,
// like what the system says.
Built notJson(const Message& error) {
    // What follows the first ": " is taken as the parser's words and listed as a name, which
    // removes it from the shown text as well. Without a ": " the whole English text is the name.
    const auto words = error.english.find(": ");
    return {"text that is not JSON", error, {words == std::string::npos ? error.english : error.english.substr(words + 2)}};
}

class BuiltTexts : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt's own words (its XML reader's) come in the chosen language too.
        ASSERT_TRUE(app::installQtTranslations("zh-Hant"));
        // Replaces the table of the fake services, which the fixture has already built by now, so
        // every Message made in the test takes its shown form from the Chinese table.
        platform::services().strings = std::make_shared<platform::FileStringsTable>(
            platform::FileStringsTable::load(platform::stringsPath(KESTREL_RESOURCE_DIR, "zh-Hant")));
        // Files left by a run that broke off are cleared first; create_symlink, for one, fails
        // when the link already exists.
        fs::remove_all(root_);
        fs::create_directories(root_ / "proc");
        // An ordinary file plays the device: the made-up processes only need something for their
        // descriptor links to point at.
        std::ofstream(device_).put('\n');
        // A process folder without processes, for the texts in which no holder can be found.
        fs::create_directories(root_ / "empty-proc");
    }
    void TearDown() override {
        fs::remove_all(root_);
        // The application object outlives the test, so translators left on it would turn Qt's
        // texts Chinese for later tests. findChildren returns a list of its own, which makes
        // deleting inside the loop possible.
        for (auto* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    // A made-up /proc process: its name, and whether it has the device open. One with
    // no fd folder stands for a process of another user, whose descriptors are hidden.
    void process(int pid, const std::string& name, bool holdsDevice, bool hidden = false) {
        // Follows the layout of /proc: the name is in comm, and each open descriptor is a link
        // under fd. A process that does not hold the device still gets descriptor 3, leading to
        // /dev/null.
        const auto folder = root_ / "proc" / std::to_string(pid);
        fs::create_directories(folder);
        std::ofstream(folder / "comm") << name << "\n";
        if (hidden) return;
        fs::create_directories(folder / "fd");
        fs::create_symlink(holdsDevice ? device_ : fs::path("/dev/null"), folder / "fd" / "3");
    }

    std::string proc() const { return (root_ / "proc").string(); }
    std::string emptyProc() const { return (root_ / "empty-proc").string(); }
    std::string file(const std::string& name, const std::string& text) const {
        const auto path = root_ / name;
        std::ofstream(path) << text;
        return path.string();
    }

    platform::fakes::FakeServices services_;
    // Must stay declared before device_, whose path is built from it.
    const fs::path root_ = fs::temp_directory_path() / "kestrel-built-texts";
    const fs::path device_ = root_ / "ttyUSB0";
};

std::string userName() {
    const passwd* user = ::getpwuid(::getuid());
    // getpwuid gives null for a user id without an entry. The name goes into the names of the
    // "permission denied" case, so that a login name of four letters or more is not reported as
    // English.
    return user ? user->pw_name : "$USER";
}

// Really opens the path. If that succeeds, the check fails and std::get then throws, which ends
// the test instead of handing on a failure that never happened.
platform::serial::OpenFailure failedOpen(const std::string& path, int baud) {
    auto result = platform::serial::openSerialDevice(path, baud);
    EXPECT_TRUE(std::holds_alternative<platform::serial::OpenFailure>(result)) << path;
    return std::get<platform::serial::OpenFailure>(std::move(result));
}

std::vector<Built> portTexts(const std::string& device, const std::string& proc, const std::string& emptyProc) {
    using namespace platform::serial;
    // The holders come either from the list passed in or from the process folder. With an empty
    // list, emptyProc leaves the holder unknown, while proc offers the hidden ModemManager and
    // brltty as possible ones. In the silent line's case minicom and bash have the device open, so
    // both are listed as names. /dev/null can be opened but is no terminal, which gives the
    // failure of a path that is no serial port.
    return {
        {"permission denied", openFailure(device, EACCES).message, {device, userName()}},
        {"cannot open", openFailure(device, EIO).message, {device, systemSays(EIO)}},
        {"unsupported baud rate", failedOpen("/dev/null", 12345).message, {"/dev/null"}},
        {"not a serial port", failedOpen("/dev/null", 115200).message, {"/dev/null"}},
        {"busy, holder unknown", busyMessage(device, {}, emptyProc, 1), {device}},
        {"busy, a terminal holds it", busyMessage(device, {{812, "minicom"}}, emptyProc, 1), {device, "minicom"}},
        {"busy, the takers hold it", busyMessage(device, {{40, "ModemManager"}, {41, "brltty"}}, proc, 1), {device}},
        {"busy, the takers may hold it", busyMessage(device, {}, proc, 1), {device}},
        {"missing", missingMessage(device, emptyProc), {device}},
        {"missing, brltty runs", missingMessage(device, proc), {device}},
        {"the line is silent, others read it", silentLineNotice(device, proc, 1), {device, "minicom", "bash"}},
        {"a USB adapter that names nothing", describeUsbDevice({"1a86", "7523", "", ""}), {}},
    };
}

std::vector<Built> fileTexts(const std::string& folder) {
    // The folder no-folder is never created, so the two writers and the lock all fail with ENOENT,
    // whoever runs the test.
    const std::string missing = folder + "/no-folder/report.html";
    std::vector<Built> texts = {
        {"the atomic writer", *platform::writeFileAtomically(missing, "text"),
         {folder + "/no-folder", systemSays(ENOENT)}},
        {"a file not written", *app::writeFileAtomically(QString::fromStdString(missing), "text"),
         {missing, folder + "/no-folder", systemSays(ENOENT)}},
        {"the store's lock", *app::StoreLock(missing + ".lock").problem(), {missing + ".lock", systemSays(ENOENT)}},
    };
    // Each call overwrites the same Kestrel.xml. The temporary stream closes at the end of its
    // statement, so the body is on disk before it is read. The error is taken without a check, so
    // a body passed here must be one that the reader refuses.
    const auto store = [&](const char* what, const std::string& body) {
        std::ofstream(folder + "/Kestrel.xml") << body;
        texts.push_back({what, *app::readStoreFile(folder + "/Kestrel.xml").error,
                         {folder + "/Kestrel.xml", "kestrel-store", "snapshot", "setting", "version", "item", "value",
                          "Arm", "servoId", "settings", "other"}});
    };
    // Leaves the snapshot and the store open; each case adds its settings and the closing tags.
    // With all fifteen settings the snapshot is complete, so each case built on them has just the
    // one fault it names.
    const std::string head = "<kestrel-store version=\"1\"><snapshot name=\"Arm\" taken=\"2026-12-18T17:40:05Z\" servoId=\"1\">";
    std::string settings;
    for (int item = 1; item <= 15; ++item) settings += "<setting item=\"" + std::to_string(item) + "\" value=\"1\"/>";
    store("a store of another version", "<kestrel-store version=\"2\"/>");
    store("a store of another root", "<other version=\"1\"/>");
    store("a store holding no store", "");
    store("a store with text in it", "<kestrel-store version=\"1\">text</kestrel-store>");
    store("a store with a setting missing", head + "<setting item=\"1\" value=\"1\"/></snapshot></kestrel-store>");
    store("a store with a setting twice", head + settings + "<setting item=\"1\" value=\"1\"/></snapshot></kestrel-store>");
    // Cuts the last four characters, 1"/>, and puts 99"/> in their place, so item 15 gets the
    // value 99 and the other fourteen keep 1.
    store("a store with a value out of range",
          head + settings.substr(0, settings.size() - 4) + "99\"/></snapshot></kestrel-store>");
    store("a store with a time that is no UTC time",
          "<kestrel-store version=\"1\"><snapshot name=\"Arm\" taken=\"noon\" servoId=\"1\"/></kestrel-store>");
    store("a store with a value that is no number", head + "<setting item=\"x\"/></snapshot></kestrel-store>");
    return texts;
}

std::vector<Built> snapshotTexts() {
    using protocol::importSnapshotsJson;
    using protocol::nameProblem;
    const std::vector<std::string> keys = {"snapshots", "settings", "servoId", "taken", "name", "format", "version",
                                           "colour", "kestrel-snapshots", "(top level)"};
    // A valid export that the cases below spoil in one place each. The empty time is written as
    // 1970 and the empty settings as zeros, and the replacements rely on finding both.
    const std::string good = protocol::exportSnapshotsJson({protocol::SettingsSnapshot{"Arm", {}, 1, {}}});
    const auto changed = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        // Changes the first match only. The text sought must occur in the export: otherwise find
        // gives npos and replace throws.
        text.replace(text.find(from), from.size(), to);
        return *importSnapshotsJson(text).error;
    };
    // The run of 121 x is listed as a name because the message may quote it, and it would count as
    // one long English word. The item case adds a "16" after the last real item and leaves the
    // fifteen before it as they were.
    return {
        {"no name", *nameProblem(""), {}},
        {"a control character", *nameProblem("a\x01"), {}},
        {"a name too long", *nameProblem(std::string(121, 'x')), {std::string(121, 'x')}},
        {"a name that is no UTF-8", *nameProblem("\xff"), {"UTF"}},
        notJson(*importSnapshotsJson("{\n \"format\": x\n}").error),
        {"not an object", *importSnapshotsJson("[1]").error, keys},
        {"another format", changed("kestrel-snapshots", "other"), keys},
        {"another version", changed("\"version\": 1", "\"version\": 2"), keys},
        {"an unknown field", changed("\"servoId\"", "\"colour\": 1, \"servoId\""), keys},
        {"a missing field", changed("\"name\": \"Arm\",", ""), keys},
        {"a value out of range", changed("\"servoId\": 1", "\"servoId\": 254"), keys},
        {"a value that is no whole number", changed("\"servoId\": 1", "\"servoId\": 1.5"), keys},
        {"a time that is no UTC time", changed("1970", "70"), keys},
        {"an item beyond 15", changed("\"15\": 0", "\"15\": 0, \"16\": 1"), keys},
    };
}

// A completed run from 300 to 700 in two steps that differ in their flags and figures, so that
// judge has more than one kind of result to put into words. The three samples have times 6, 7 and
// 8, and their values climb from 71 to 73 and through 33, 63 and 93.
checkup::CheckupRecord recordedRun() {
    checkup::CheckupRecord record;
    record.plan.low = 300;
    record.plan.high = 700;
    record.plan.steps = 2;
    record.before = checkup::LiveValues{0x01, 0, 70, 30, 10};
    record.steps = {{300, 0, true, 0.4, 298, 2, 40, 31, true}, {700, 1, false, 5, 650, 50, 60, 32, true}};
    record.hold = {true, true, 700, 6, 11, 20, 22, 31, 35, 12};
    for (int i = 0; i < 3; ++i) {
        record.samples.push_back({6.0 + i, 700, 690, checkup::LiveValues{0x21, 0x30, 71 + i, 33 + i * 30, 20}});
    }
    record.outcome = checkup::Outcome::Completed;
    return record;
}

// Turns each verdict into its measured text, its limits and one text per note. No names are
// passed, so a Latin word of more than three letters passes only if kNames lists it.
void addVerdicts(std::vector<Built>& texts, const std::string& run, const std::vector<checkup::Verdict>& verdicts) {
    for (const auto& verdict : verdicts) {
        const std::string what = run + ": " + checkup::checkId(verdict.check);
        texts.push_back({what + " measured", verdict.measured, {}});
        texts.push_back({what + " limits", verdict.limits, {}});
        for (const auto& note : verdict.notes) texts.push_back({what + " note", note, {}});
    }
}

std::vector<Built> checkupTexts() {
    std::vector<Built> texts;
    addVerdicts(texts, "a run", checkup::judge(recordedRun(), checkup::Thresholds{}));
    // A default record holds no steps and no samples, which brings out the texts for figures that
    // could not be measured.
    addVerdicts(texts, "nothing measured", checkup::judge(checkup::CheckupRecord{}, checkup::Thresholds{}));
    // A copy of the full run, marked as cancelled and cut from three samples to one, so the texts
    // for a run with too little data appear as well.
    auto cancelled = recordedRun();
    cancelled.outcome = checkup::Outcome::Cancelled;
    cancelled.samples.resize(1);
    addVerdicts(texts, "a run cut short", checkup::judge(cancelled, checkup::Thresholds{}));

    const std::vector<std::string> planKeys = {"low", "high", "steps", "settleBand", "settleTimeout", "holdSeconds"};
    // Starts from the default plan and lets the case change it. The problem is taken without a
    // check, so each change must make the plan one that planProblem refuses.
    const auto plan = [&](const char* what, auto change) {
        checkup::CheckupPlan p;
        change(p);
        texts.push_back({what, *checkup::planProblem(p), planKeys});
    };
    plan("a plan beyond the positions", [](auto& p) { p.high = 2000; });
    // Equal ends are enough to be refused; low does not have to lie above high.
    plan("a plan upside down", [](auto& p) { p.low = p.high; });
    // From 10 to 12 there are only two positions to move, too few for five steps.
    plan("a plan with too many steps", [](auto& p) { p.low = 10, p.high = 12, p.steps = 5; });
    plan("a plan with a long time-out", [](auto& p) { p.settleTimeout = 600; });
    const std::vector<std::string> thresholdKeys = {"loadFail", "loadWarn", "settleWarn"};
    checkup::Thresholds below;
    // Set relative to the default warn limit, so the pair stays in the wrong order if the defaults
    // change.
    below.loadFail = below.loadWarn - 1;
    texts.push_back({"a fail limit below its warn limit", *checkup::thresholdsProblem(below), thresholdKeys});
    checkup::Thresholds negative;
    negative.settleWarn = -1;
    texts.push_back({"a negative limit", *checkup::thresholdsProblem(negative), thresholdKeys});

    const std::vector<std::string> reportKeys = {"verdicts", "check", "format", "kestrel-checkup", "outcome", "plan",
                                                 "settle_time", "nonsense", "(top level)"};
    // A report that reads back without error, spoiled in one place by each case below.
    const std::string good = checkup::reportJson(checkup::makeReport(recordedRun(), checkup::Thresholds{}));
    const auto changed = [&](const char* what, const std::string& from, const std::string& to) {
        std::string text = good;
        // Some cases search with the quotation marks included, so that only a whole JSON string
        // matches and not a part of a longer one. As above, the text sought has to be in the
        // report, or replace throws.
        text.replace(text.find(from), from.size(), to);
        texts.push_back({what, *checkup::readReportJson(text).error, reportKeys});
    };
    texts.push_back(notJson(*checkup::readReportJson("{ x").error));
    changed("a report of another format", "kestrel-checkup", "other");
    changed("a report with an unknown check", "\"settle_time\"", "\"nonsense\"");
    changed("a report with an unknown outcome", "\"completed\"", "\"nonsense\"");
    return texts;
}

std::vector<Built> statusTexts() {
    std::vector<Built> texts;
    // 0xFF sets all eight bits, so every error bit that has a text gives it.
    for (const auto& bit : protocol::statusErrorMessages(0xFF)) texts.push_back({"status error bit", bit, {}});
    for (const bool torquePolicyZero : {true, false}) {
        // 0xF0 sets the upper four bits only. Both values of the flag are run, so a text that
        // depends on it is checked in either form.
        for (const auto& bit : protocol::statusDetailMessages(0xF0, torquePolicyZero)) {
            texts.push_back({"status detail bit", bit, {}});
        }
    }
    return texts;
}

TEST_F(BuiltTexts, ShowNoEnglishWordInTraditionalChineseAndNoChineseInTheirEnglish) {
    // The process folder has to be filled before portTexts runs, because its messages are made
    // from what they find there. The first two hide their descriptors; the other two have the
    // device open.
    process(40, "ModemManager", false, true);
    process(41, "brltty", false, true);
    process(42, "minicom", true);
    process(43, "bash", true);

    std::vector<Built> texts = portTexts(device_.string(), proc(), emptyProc());
    for (auto& text : fileTexts(root_.string())) texts.push_back(std::move(text));
    for (auto& text : snapshotTexts()) texts.push_back(std::move(text));
    for (auto& text : checkupTexts()) texts.push_back(std::move(text));
    for (auto& text : statusTexts()) texts.push_back(std::move(text));
    // If the lists came out short, the loop below would pass without having checked much.
    ASSERT_GT(texts.size(), 60u) << "the table holds the texts";

    for (const auto& built : texts) {
        // An empty text would pass the searches for English and for Chinese, so it is ruled out
        // first.
        ASSERT_FALSE(built.text.empty()) << built.what;
        EXPECT_TRUE(englishWords(built.text.shown, built.names).empty())
            << built.what << ": " << built.text.shown << "\n  English words: "
            << ::testing::PrintToString(englishWords(built.text.shown, built.names));
        // Words in English are words in Chinese; a bare figure ("74..75") is the same in both.
        if (!englishWords(built.text.english, built.names).empty()) {
            EXPECT_TRUE(holdsChinese(built.text.shown)) << built.what << ": " << built.text.shown;
        }
        // Run for every text, also for those made of figures alone, since the English form goes to
        // the log and the files.
        EXPECT_FALSE(holdsChinese(built.text.english)) << built.what << ": " << built.text.english;
    }
}

}  // namespace
}  // namespace kestrel::widget_tests
