// The README's batch example, run as it stands against kestrel-sim.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/child_process.h"
#include "protocol/settings_snapshot.h"

namespace kestrel::test {
namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shell block that follows the batch-example marker.
std::string batchExample() {
    const std::string readme = fileText(KESTREL_README);
    const auto marker = readme.find("<!-- batch-example -->");
    if (marker == std::string::npos) return {};
    const auto start = readme.find("```sh\n", marker);
    const auto end = readme.find("```\n", start + 6);
    if (start == std::string::npos || end == std::string::npos) return {};
    return readme.substr(start + 6, end - start - 6);
}

TEST(CliReadme, BatchExampleGivesEachServoItsId) {
    const std::string script = batchExample();
    ASSERT_FALSE(script.empty());
    TempFolder folder;
    std::ofstream(folder.path() + "/give-ids") << script;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());

    const std::string bin = std::filesystem::path(KESTREL_CLI_PATH).parent_path().string();
    const CliRun run = runShell("cd '" + folder.path() + "' && PATH='" + bin + "':$PATH sh give-ids 3 '" + sim.link() + "'",
                                "\n\n\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("Connect servo 1 alone"), 0u) << run.out;
    for (int id = 1; id <= 3; ++id) {
        const auto decoded = protocol::importSnapshotsJson(fileText(folder.path() + "/servo-" + std::to_string(id) + ".json"));
        ASSERT_EQ(decoded.snapshots.size(), 1u) << id;
        EXPECT_EQ(decoded.snapshots[0].servoId, id);
    }
    EXPECT_EQ(runCli({"--port", sim.link(), "read", "sid"}).out, " 1  sid                  3\n");
}

}  // namespace
}  // namespace kestrel::test
