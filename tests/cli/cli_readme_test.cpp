// The README's examples, run as they stand against kestrel-sim.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/child_process.h"
#include "cli/file_text.h"
#include "protocol/settings_snapshot.h"

namespace kestrel::test {
namespace {

// The shell block that follows `marker` in the README.
std::string readmeBlock(const std::string& marker) {
    // A missing marker or fence gives an empty string, which both callers assert against, so a
    // reworded README fails there instead of running an empty script.
    const std::string readme = fileText(KESTREL_README);
    const auto at = readme.find(marker);
    if (at == std::string::npos) return {};
    const auto start = readme.find("```sh\n", at);
    // The 6 is the length of the opening fence with its newline. A fence at 100 and a closing one
    // at 150 give the 44 characters from 106 on. If the opening fence is missing, the sum wraps
    // round to 5 and the result is discarded by the next check.
    const auto end = readme.find("```\n", start + 6);
    if (start == std::string::npos || end == std::string::npos) return {};
    return readme.substr(start + 6, end - start - 6);
}

TEST(CliReadme, BatchExampleGivesEachServoItsId) {
    const std::string script = readmeBlock("<!-- batch-example -->");
    ASSERT_FALSE(script.empty());
    TempFolder folder;
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the shell runs it.
    std::ofstream(folder.path() + "/give-ids") << script;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());

    // Putting this folder first in PATH makes the script's bare program name find the build under
    // test.
    const std::string bin = std::filesystem::path(KESTREL_CLI_PATH).parent_path().string();
    const CliRun run = runShell("cd '" + folder.path() + "' && PATH='" + bin + "':$PATH sh give-ids 3 '" + sim.link() + "'",
                                "\n\n\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("Connect servo 1 alone"), 0u) << run.out;
    // One simulated servo stands in for all three, so each file must hold the ID given in its own
    // round, and the servo is left with the last, 3.
    for (int id = 1; id <= 3; ++id) {
        const auto decoded = protocol::importSnapshotsJson(fileText(folder.path() + "/servo-" + std::to_string(id) + ".json"));
        ASSERT_EQ(decoded.snapshots.size(), 1u) << id;
        EXPECT_EQ(decoded.snapshots[0].servoId, id);
    }
    EXPECT_EQ(runCli({"--port", sim.link(), "read", "sid"}).out, " 1  sid                  3\n");
}

TEST(CliReadme, CheckupExampleSavesBothReports) {
    // The block is later placed between single quotes for sh -c, so it must not contain a single
    // quote itself.
    const std::string script = readmeBlock("<!-- checkup-example -->");
    ASSERT_FALSE(script.empty());
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());
    const std::string bin = std::filesystem::path(KESTREL_CLI_PATH).parent_path().string();
    // The one usable port is the simulator's, so the example needs no --port (the
    // runtime folder moves too, so that no other simulator's port is offered).
    const CliRun run = runShell("cd '" + folder.path() + "' && KESTREL_PORT_DIR='" + folder.path() +
                                "' XDG_RUNTIME_DIR='" + folder.path() + "' PATH='" + bin + "':$PATH sh -c '" + script + "'");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> reports;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("checkup-servo1-", 0) == 0) reports.push_back(entry.path().extension().string());
    }
    // Directory order is unspecified, so the extensions are sorted before the comparison, which
    // demands exactly one report of each kind.
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports, (std::vector<std::string>{".html", ".json"})) << run.out;
}

}  // namespace
}  // namespace kestrel::test
