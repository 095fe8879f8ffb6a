#pragma once
// The saved-data store on a private $XDG_DATA_HOME, the platform doubles, and the
// settings of a servo as if its read chain had just come in.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_delegate.h"
#include "app/servo_readings.h"
#include "platform/fakes/fakes.h"
#include "protocol/parameter_map.h"
#include "protocol/settings_snapshot.h"
#include "state/shared_state.h"

namespace kestrel::widget_tests {

class SavedDataTest : public ::testing::Test {
public:
    void SetUp() override {
        app::resetProgramState();
        ASSERT_TRUE(home.isValid());
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataHome().string()));
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", previousDataHome);
        app::resetProgramState();
    }

    // Below the temporary folder, so that the data home itself is made on first use.
    std::filesystem::path dataHome() const { return std::filesystem::path(home.path().toStdString()) / "share"; }
    std::filesystem::path dataFolder() const { return dataHome() / "org.kestrel.Kestrel"; }
    std::filesystem::path storeFile() const { return dataFolder() / "Kestrel.xml"; }

    // The fifteen setting fields as in-memory views, filled as a read chain fills them.
    void servoRead(const std::array<int, 15>& values) {
        state::CanUseKestrel = "true";
        for (int item = 1; item <= 15; ++item) {
            const char* key = protocol::parameterItem(item)->fieldKey;
            if (!state::ObjectDictionaryArray.find(key)) {
                state::ObjectDictionaryArray.add(key, std::make_shared<platform::fakes::InMemoryView>());
            }
            const std::string value = std::to_string(values[static_cast<std::size_t>(item - 1)]);
            state::ObjectDictionaryArray.find(key)->setText(value);
            app::noteSettingRead({"255", "7", "145", std::to_string(item), "0", value, "254"},
                                 "Read Servo Setting Value Success");
        }
    }
    std::string field(int item) const {
        return state::ObjectDictionaryArray.find(protocol::parameterItem(item)->fieldKey)->text();
    }

    static std::string contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static constexpr std::array<int, 15> kServo = {3, 1, 0, 1, 70, 45, 140, 300, 32, 0, 12, 100, 100, 100, -5};

    // A snapshot of the servo above, taken 2026-12-18 09:00 UTC.
    static protocol::SettingsSnapshot snapshotNamed(const std::string& name) {
        protocol::SettingsSnapshot snapshot;
        snapshot.name = name;
        snapshot.taken = std::chrono::sys_days{std::chrono::year{2026} / 12 / 18} + std::chrono::hours{9};
        snapshot.servoId = 3;
        std::copy(kServo.begin(), kServo.end(), snapshot.settings.begin());
        return snapshot;
    }

    // The question a quit asks when the save on the way out fails.
    static constexpr const char* kQuitQuestion = "Could not save changes while quitting. Quit anyway?";

    QTemporaryDir home;
    QByteArray previousDataHome;
    platform::fakes::FakeServices services;
};

}  // namespace kestrel::widget_tests
