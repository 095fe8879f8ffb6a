// Settings kept between runs: the port that opened last is the port dialog's pick on
// the next start, a damaged settings file gives way to defaults, and the values the
// live monitor keeps read back only when they make sense.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/config.h"
#include "app/remembered_settings.h"
#include "platform/qt/qt_settings_store.h"
#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

class RememberedPort : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        settingsPath = folder.filePath("org.kestrel.Kestrel/settings.conf").toStdString();
        startWithSettingsFile();
        app::appdelegate->setSerialPort(nullptr);
        first = std::make_shared<platform::fakes::FakeSerialPort>("usb-first", "/dev/ttyUSB1");
        second = std::make_shared<platform::fakes::FakeSerialPort>("usb-second", "/dev/ttyUSB2");
    }

    // What a start of the program does: the settings store opens the file anew.
    void startWithSettingsFile() {
        platform::services().settings = std::make_shared<platform::QtSettingsStore>(settingsPath);
    }

    // A new start of the program with these ports: nothing picked yet.
    std::unique_ptr<app::Config> openDialogWith(platform::SerialPortList ports) {
        state::allSerialPortsInfo = std::move(ports);
        state::SelectSerial = nullptr;
        state::selectPort = 0;
        auto dialog = std::make_unique<app::Config>();
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        return dialog;
    }

    static QString shownPort(app::Config& dialog) { return dialog.findChild<QComboBox*>("portCombo")->currentText(); }

    QTemporaryDir folder;
    std::string settingsPath;
    std::shared_ptr<platform::fakes::FakeSerialPort> first, second;
};

TEST_F(RememberedPort, ThePortThatOpenedLastIsPickedOnTheNextStart) {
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

TEST_F(RememberedPort, WithoutTheRememberedPortThePickIsTheFirstAndAUserPickStands) {
    app::appdelegate->serialPortWasOpened(*second);
    startWithSettingsFile();

    auto gone = openDialogWith({first});
    EXPECT_EQ(state::selectPort, 0);
    EXPECT_EQ(state::SelectSerial, nullptr);
    gone.reset();

    // A port picked in this run is not overridden by the remembered one.
    state::allSerialPortsInfo = {first, second};
    state::SelectSerial = first;
    state::selectPort = 0;
    app::Config picked;
    picked.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(shownPort(picked), "usb-first");
    EXPECT_EQ(state::selectPort, 0);
}

TEST_F(RememberedPort, AnUnreadableSettingsFileGivesDefaultsAndIsKeptAside) {
    app::RememberedSettings(*platform::services().settings).setLastPort("usb-second");
    // A section header that never closes: QSettings cannot read the file.
    QFile file(QString::fromStdString(settingsPath));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[port\nlast=usb-second\n\x01\x02\xff\xfe garbage\n");
    file.close();
    fakes.log->lines.clear();

    startWithSettingsFile();
    int problems = 0;
    for (const auto& line : fakes.log->lines) problems += line.find("cannot be read") != std::string::npos;
    EXPECT_EQ(problems, 1);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(settingsPath + ".unreadable")));

    auto dialog = openDialogWith({first, second});
    EXPECT_EQ(state::selectPort, 0);
    EXPECT_EQ(shownPort(*dialog), "usb-first");

    // The program carries on and keeps what it learns in a fresh file.
    app::appdelegate->serialPortWasOpened(*second);
    startWithSettingsFile();
    EXPECT_EQ(app::RememberedSettings().lastPort(), "usb-second");
}

TEST(RememberedSettings, ValuesReadBackOnlyWhenTheyMakeSense) {
    platform::MemorySettingsStore store;
    app::RememberedSettings settings(store);
    const std::vector<std::pair<std::string, std::optional<int>>> rates = {
        {"50", 50}, {"1000", 1000}, {"0", std::nullopt}, {"1001", std::nullopt},
        {"-5", std::nullopt}, {"12abc", std::nullopt}, {"", std::nullopt}, {"99999999999", std::nullopt}};
    for (const auto& [text, expected] : rates) {
        store.values["monitor/rate"] = text;
        EXPECT_EQ(settings.monitorRate(), expected) << text;
    }
    settings.setMonitorRate(20000);
    EXPECT_EQ(settings.monitorRate(), 1000);

    const std::vector<std::pair<std::string, std::optional<std::string>>> languages = {
        {"zh-Hant", "zh-Hant"}, {"en", "en"}, {"../../etc", std::nullopt}, {"", std::nullopt}, {"a/b", std::nullopt}};
    for (const auto& [text, expected] : languages) {
        store.values["interface/language"] = text;
        EXPECT_EQ(settings.language(), expected) << text;
    }
    settings.setLanguage(std::nullopt);
    EXPECT_FALSE(store.values.count("interface/language"));

    store.values["port/last"] = "../ttyS0";
    EXPECT_EQ(settings.lastPort(), std::nullopt);

    settings.setWindowPlace("monitor", "AdnQywADAAAAAAAA");
    EXPECT_EQ(settings.windowPlace("monitor"), "AdnQywADAAAAAAAA");
    settings.setWindowPlace("../x", "y");
    EXPECT_EQ(settings.windowPlace("../x"), std::nullopt);
}

}  // namespace
}  // namespace kestrel::testing
