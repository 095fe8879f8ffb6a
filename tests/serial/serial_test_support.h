#pragma once
// Shared by the serial tests: waiting on the Qt main loop, pseudo-terminals made by
// the test, the simulator as a child process, and the editor's fields as in-memory
// views.

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fakes/fakes.h"

namespace kestrel::test {

using namespace std::chrono_literals;

// Runs the main loop until `condition` holds or `timeout` has passed; says which.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// Runs the main loop for `duration`, whatever happens.
void spinFor(std::chrono::milliseconds duration);

// The master side of a pseudo-terminal; the port under test opens slavePath().
class TestPty {
public:
    TestPty();
    ~TestPty() { closeMaster(); }
    bool valid() const { return master_ >= 0; }
    const std::string& slavePath() const { return slavePath_; }
    void write(const std::vector<std::uint8_t>& bytes);
    // Reads until `count` bytes are in or `timeout` has passed.
    std::vector<std::uint8_t> read(std::size_t count, std::chrono::milliseconds timeout = 5s);
    void closeMaster();
    int master() const { return master_; }

private:
    int master_ = -1;
    std::string slavePath_;
};

// The number of threads this process runs now.
int threadCount();

// kestrel-sim as a child process, its log lines collected.
class SimProcess {
public:
    // Starts the simulator with its port at `link` and waits until it is there.
    SimProcess(const std::string& link, const QStringList& extraArguments = {});
    ~SimProcess();
    bool started() const { return started_; }
    // Sends SIGTERM and waits for the simulator to end.
    bool terminate();
    bool waitForExit(std::chrono::milliseconds timeout = 10s);
    // Every log line so far ("RX ff 04 90 fe", "TX ...", "LINK ...").
    std::vector<std::string> lines();
    std::vector<std::string> linesStartingWith(const std::string& tag);

private:
    QProcess process_;
    std::string buffered_;
    std::vector<std::string> lines_;
    bool started_ = false;
};

// Stands in for the editor's load: registers in-memory views for the twenty item
// fields and the other keys the serial handling and the decoder touch, and empties
// limitFlag.
void registerEditorViews();

// The view under `key` in the UI registry.
platform::View& view(const std::string& key);

}  // namespace kestrel::test
