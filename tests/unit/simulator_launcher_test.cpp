// Starting and stopping the simulated controller board for --simulate.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <unistd.h>

#include "app/simulator_launcher.h"

namespace kestrel::app {
namespace {

namespace fs = std::filesystem;

// Runs the real simulator program through SimulatorLauncher and looks at the folders it makes and
// removes. The fixture points XDG_RUNTIME_DIR at a temporary folder before each test, so the
// launcher works there and not in the user's own runtime folder, and puts the old value back
// afterwards. The variable must be set before start is called.
class SimulatorLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process ID keeps test programs running at the same time apart.
        runtime = fs::temp_directory_path() / ("kestrel-launcher-test-" + std::to_string(::getpid()));
        fs::create_directories(runtime);
        // Copied into a string, because the pointer from getenv may no longer hold the old value
        // after setenv.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) previous = old;
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        // A variable that was not set is unset again, which differs from setting it to an empty
        // text.
        if (previous) {
            ::setenv("XDG_RUNTIME_DIR", previous->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        fs::remove_all(runtime);
    }
    fs::path runtime;
    std::optional<std::string> previous;
};

TEST_F(SimulatorLauncherTest, ItsPortAppearsInAPrivateFolderThatStopRemoves) {
    SimulatorLauncher simulator(KESTREL_SIM_PATH);
    ASSERT_TRUE(simulator.start()) << simulator.error();
    const fs::path folder = simulator.portFolder();
    EXPECT_EQ(folder.parent_path(), runtime / "kestrel");
    EXPECT_TRUE(fs::exists(folder / "usb-kestrel-sim"));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::others_all, fs::perms::none);

    // Called by hand so that the removal can be checked while the launcher still exists.
    simulator.stop();
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(SimulatorLauncherTest, AProgramThatCannotRunIsReported) {
    // The path lies in the test's own folder, where nothing of that name is created.
    SimulatorLauncher simulator((runtime / "no-such-sim").string());
    EXPECT_FALSE(simulator.start());
    EXPECT_NE(simulator.error().find("cannot be run"), std::string::npos) << simulator.error();
}

TEST_F(SimulatorLauncherTest, EmptyFoldersOfEarlierRunsAreTidiedAway) {
    fs::create_directories(runtime / "kestrel" / "sim-old");
    fs::create_directories(runtime / "kestrel" / "sim-busy");
    // The temporary stream creates the file and closes it at the end of the statement. A plain
    // file takes the place of a port here, and its presence is what sets this folder apart from
    // sim-old.
    std::ofstream(runtime / "kestrel" / "sim-busy" / "usb-kestrel-sim") << "";
    SimulatorLauncher simulator(KESTREL_SIM_PATH);
    ASSERT_TRUE(simulator.start()) << simulator.error();
    EXPECT_FALSE(fs::exists(runtime / "kestrel" / "sim-old"));
    EXPECT_TRUE(fs::exists(runtime / "kestrel" / "sim-busy")) << "a folder with a port in it stays";
}

}  // namespace
}  // namespace kestrel::app
