// Settings kept between runs: the port that opened last is the port dialog's pick on
// the next start, a damaged settings file gives way to defaults, and the values the
// live monitor keeps read back only when they make sense.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/config.h"
#include "app/remembered_settings.h"
#include "platform/qt/qt_settings_store.h"
#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

// Runs the port dialog and the remembered values against a real settings file in a temporary
// folder. A start of the program is imitated by swapping in a store that opens the file anew, so a
// value carries over only if it reached the disk. A test writes a file or reports an opened port,
// starts again, then opens the dialog with a port list and compares its pick with the shared
// state. The last test needs no file: it puts raw text into a memory store and reads it back
// through RememberedSettings.
class RememberedPort : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The inner folder does not exist yet. writeSettingsFile makes it for tests that need a
        // file first; in the others the store has to make it when it first writes.
        settingsPath = folder.filePath("org.kestrel.Kestrel/settings.conf").toStdString();
        startWithSettingsFile();
        app::appdelegate->setSerialPort(nullptr);
        // The first argument is the name that the dialog shows and that the settings file keeps as
        // the last port.
        first = std::make_shared<platform::fakes::FakeSerialPort>("usb-first", "/dev/ttyUSB1");
        second = std::make_shared<platform::fakes::FakeSerialPort>("usb-second", "/dev/ttyUSB2");
    }

    // A failed ASSERT in here ends only this helper, not the test that called it. The QFile closes
    // on return, so a store opened afterwards sees all the bytes.
    void writeSettingsFile(const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(settingsPath)).absolutePath()));
        QFile file(QString::fromStdString(settingsPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // What a start of the program does: the settings store opens the file anew.
    void startWithSettingsFile() {
        // The new store is built, and reads the file, before the old one is released. A value the
        // old store saved up until its destruction would therefore be missed.
        platform::services().settings =
            std::make_shared<platform::QtSettingsStore>(settingsPath, app::RememberedSettings::groups());
    }

    // A new start of the program with these ports: nothing picked yet.
    std::unique_ptr<app::Config> openDialogWith(platform::SerialPortList ports) {
        // The shared state has to be set before the dialog is built, because the constructor
        // already chooses the port. A null SelectSerial is what marks that nothing was picked in
        // this run.
        state::allSerialPortsInfo = std::move(ports);
        state::SelectSerial = nullptr;
        state::selectPort = 0;
        auto dialog = std::make_unique<app::Config>();
        // The caller's unique_ptr owns the dialog. If closing deleted it too, it would be
        // destroyed twice.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        return dialog;
    }

    // Depends on the combo's object name: if the dialog renames it, findChild gives null here.
    static QString shownPort(app::Config& dialog) { return dialog.findChild<QComboBox*>("portCombo")->currentText(); }

    // Deletes itself with its contents along with the fixture, and gtest makes a new fixture for
    // each test, so no test sees another's file.
    QTemporaryDir folder;
    std::string settingsPath;
    std::shared_ptr<platform::fakes::FakeSerialPort> first, second;
};

TEST_F(RememberedPort, ThePortThatOpenedLastIsPickedOnTheNextStart) {
    // Only reports the port as opened and does not open it, so the single open call counted at the
    // end comes from done().
    app::appdelegate->serialPortWasOpened(*second);
    startWithSettingsFile();

    auto dialog = openDialogWith({first, second});
    EXPECT_EQ(shownPort(*dialog), "usb-second");
    EXPECT_EQ(state::selectPort, 1);
    EXPECT_EQ(state::SelectSerial, second);
    dialog->done();
    EXPECT_EQ(second->openCalls, 1);
    EXPECT_EQ(first->openCalls, 0);
}

// The remembered port gives way in two cases: when it is not in the list, and when SelectSerial
// already holds a port.
TEST_F(RememberedPort, WithoutTheRememberedPortThePickIsTheFirstAndAUserPickStands) {
    app::appdelegate->serialPortWasOpened(*second);
    startWithSettingsFile();

    auto gone = openDialogWith({first});
    EXPECT_EQ(state::selectPort, 0);
    // Falling back to index 0 does not count as a pick, so SelectSerial stays null.
    EXPECT_EQ(state::SelectSerial, nullptr);
    gone.reset();

    // A port picked in this run is not overridden by the remembered one.
    state::allSerialPortsInfo = {first, second};
    // Without this pick the remembered usb-second would win and move the index to 1, as in the
    // test before.
    state::SelectSerial = first;
    state::selectPort = 0;
    app::Config picked;
    // This dialog lives on the stack, so it must not be deleted on close.
    picked.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(shownPort(picked), "usb-first");
    EXPECT_EQ(state::selectPort, 0);
}

TEST_F(RememberedPort, ASettingsFileThatIsNotKestrelsGivesDefaultsAndIsKeptAside) {
    QByteArray noise;
    // The local name does not get in the way of state::selectPort further down: before :: only
    // namespaces and types are looked up.
    std::uint32_t state = 2463534242u;  // the same noise on every run
    for (int i = 0; i < 3000; ++i) {
        // One xorshift step, of which the low byte is kept. A start value of zero would stay zero
        // and give 3000 equal bytes.
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        noise.append(static_cast<char>(state & 0xff));
    }
    // The second case has a [port] group and is still refused, so bytes that are not text outweigh
    // a group that Kestrel knows.
    const struct {
        const char* what;
        QByteArray file;
        const char* reason;
    } cases[] = {
        {"random bytes", noise, "it holds bytes that are not text"},
        {"a section that never closes, control bytes", "[port\nlast=usb-second\n\x01\x02\xff\xfe garbage\n",
         "it holds bytes that are not text"},
        {"another program's settings", "[Desktop Entry]\nName=Something else\nExec=other\n",
         "it holds none of Kestrel's settings"},
        {"plain text", "remember to buy servos\nand cables\n", "it holds none of Kestrel's settings"},
    };
    for (const auto& c : cases) {
        QFile::remove(QString::fromStdString(settingsPath + ".unreadable"));
        writeSettingsFile(c.file);
        // Cleared before the start, so that the one problem line counted below belongs to this
        // case.
        fakes.log->lines.clear();

        startWithSettingsFile();
        std::vector<std::string> problems;
        for (const auto& line : fakes.log->lines) {
            if (line.find("Settings file") != std::string::npos) problems.push_back(line);
        }
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_EQ(problems[0], "Settings file " + settingsPath + " cannot be read (" + c.reason + "); moved to " +
                                   settingsPath + ".unreadable, using defaults")
            << c.what;
        QFile aside(QString::fromStdString(settingsPath + ".unreadable"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << c.what;
        EXPECT_EQ(aside.readAll(), c.file) << c.what << ": kept byte for byte";

        auto dialog = openDialogWith({first, second});
        // The round before remembered usb-second, but its file was overwritten by this case's, so
        // the pick is the first port again.
        EXPECT_EQ(state::selectPort, 0) << c.what;
        EXPECT_EQ(shownPort(*dialog), "usb-first") << c.what;

        // The program carries on and keeps what it learns in a fresh file, without a word.
        app::appdelegate->serialPortWasOpened(*second);
        for (const auto& line : fakes.log->lines) {
            EXPECT_EQ(line.find("cannot be written"), std::string::npos) << c.what << ": " << line;
        }
        QFile fresh(QString::fromStdString(settingsPath));
        ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
        // The whole file is compared: nothing from the unreadable one may be carried over.
        EXPECT_EQ(fresh.readAll(), "[port]\nlast=usb-second\n") << c.what;
        startWithSettingsFile();
        EXPECT_EQ(app::RememberedSettings().lastPort(), "usb-second") << c.what;
    }
}

TEST_F(RememberedPort, ASettingsFileWithKestrelsGroupsIsKestrelsEvenWithMoreInIt) {
    writeSettingsFile("# edited by hand\n[port]\nlast=usb-second\n\n[from a newer Kestrel]\nsomething=1\n");
    fakes.log->lines.clear();
    startWithSettingsFile();
    // The message after << is evaluated only on failure, when there is a line for front() to
    // return.
    EXPECT_TRUE(fakes.log->lines.empty()) << fakes.log->lines.front();
    EXPECT_EQ(app::RememberedSettings().lastPort(), "usb-second");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(settingsPath + ".unreadable")));
}

// A file that is not Kestrel's and cannot be moved aside (here a folder stands in the
// way, which holds even for root) is never written: what the program learns lasts
// until it ends.
TEST_F(RememberedPort, ASettingsFileThatCannotBeMovedAsideIsNeverWritten) {
    const QByteArray notOurs = "[Desktop Entry]\nName=Something else\n";
    writeSettingsFile(notOurs);
    // The folder inside makes the obstacle non-empty, so a plain remove cannot clear it away
    // either.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(settingsPath + ".unreadable/kept")));
    fakes.log->lines.clear();

    startWithSettingsFile();
    ASSERT_EQ(fakes.log->lines.size(), 1u);
    EXPECT_EQ(fakes.log->lines[0], "Settings file " + settingsPath +
                                       " cannot be read (it holds none of Kestrel's settings) nor moved aside; left as "
                                       "it is, using defaults that last until the program ends");
    app::appdelegate->serialPortWasOpened(*second);
    // Read through the same store that took the value, with no new start between; the file itself
    // is compared below.
    EXPECT_EQ(app::RememberedSettings().lastPort(), "usb-second") << "kept for this run";
    QFile file(QString::fromStdString(settingsPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), notOurs);
}

// Raw text goes into the store past the setters, as an edit by hand would put it there, so the
// checks made on reading are what is tested.
TEST(RememberedSettings, ValuesReadBackOnlyWhenTheyMakeSense) {
    platform::MemorySettingsStore store;
    app::RememberedSettings settings(store);
    // Text is taken whole or not at all: 12abc does not become 12. The last entry is too large for
    // a 32-bit int and must not wrap into the range.
    const std::vector<std::pair<std::string, std::optional<int>>> rates = {
        {"50", 50}, {"1000", 1000}, {"0", std::nullopt}, {"1001", std::nullopt},
        {"-5", std::nullopt}, {"12abc", std::nullopt}, {"", std::nullopt}, {"99999999999", std::nullopt}};
    for (const auto& [text, expected] : rates) {
        store.values["monitor/rate"] = text;
        EXPECT_EQ(settings.monitorRate(), expected) << text;
    }
    settings.setMonitorRate(20000);
    // The setter limits what it is given, 20000 to 1000, while a stored 1001 is dropped on
    // reading.
    EXPECT_EQ(settings.monitorRate(), 1000);

    const std::vector<std::pair<std::string, std::optional<std::string>>> languages = {
        {"zh-Hant", "zh-Hant"}, {"en", "en"}, {"../../etc", std::nullopt}, {"", std::nullopt}, {"a/b", std::nullopt}};
    for (const auto& [text, expected] : languages) {
        store.values["interface/language"] = text;
        EXPECT_EQ(settings.language(), expected) << text;
    }
    settings.setLanguage(std::nullopt);
    // Setting no language removes the key instead of storing an empty text.
    EXPECT_FALSE(store.values.count("interface/language"));

    store.values["port/last"] = "../ttyS0";
    EXPECT_EQ(settings.lastPort(), std::nullopt);

    // Four whole numbers, no more and no fewer. The first two lie within 0 to 1023 in rising
    // order, so 700 300 is refused; a third of 1 and a fourth of 6001 are out of range.
    const std::vector<std::pair<std::string, std::optional<app::RememberedPlan>>> plans = {
        {"300 700 3 25", app::RememberedPlan{300, 700, 3, 25}}, {"0 1023 64 6000", app::RememberedPlan{0, 1023, 64, 6000}},
        {"700 300 3 25", std::nullopt},  {"300 1024 3 25", std::nullopt}, {"300 700 1 25", std::nullopt},
        {"300 700 3 6001", std::nullopt}, {"300 700 3", std::nullopt},   {"300 700 3 25 9", std::nullopt},
        {"300 700 3 2.5", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, expected] : plans) {
        store.values["checkup/plan"] = text;
        EXPECT_EQ(settings.checkupPlan(), expected) << text;
    }

    // Only absolute paths count, and the last one, at 5001 characters, is too long.
    const std::vector<std::pair<std::string, std::optional<std::string>>> folders = {
        {"/home/ann/tables", "/home/ann/tables"}, {"tables", std::nullopt}, {"", std::nullopt},
        {"/" + std::string(5000, 'a'), std::nullopt}};
    for (const auto& [text, expected] : folders) {
        store.values["tools/headerFolder"] = text;
        EXPECT_EQ(settings.headerFolder(), expected) << text;
    }

    settings.setWindowPlace("monitor", "AdnQywADAAAAAAAA");
    EXPECT_EQ(settings.windowPlace("monitor"), "AdnQywADAAAAAAAA");
    // The window's name becomes part of the key, so a name with a path in it is not kept, whatever
    // its value.
    settings.setWindowPlace("../x", "y");
    EXPECT_EQ(settings.windowPlace("../x"), std::nullopt);
}

}  // namespace
}  // namespace kestrel::testing
