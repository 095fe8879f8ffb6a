/*
 * Gives the serial tests their control over time and the outside world. waitFor runs the Qt main
 * loop until a condition holds, and spinFor and the simulator's start and exit waits are built on
 * it, so queued deliveries and process signals are handled while a test waits. The
 * pseudo-terminal's reads and writes block the calling thread instead and run no event loop. The
 * view helpers fill and query the shared registry that the code under test uses.
 */
#include "serial_test_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "protocol/parameter_map.h"
#include "state/shared_state.h"

namespace kestrel::test {

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QTimer tick;  // wakes the loop so that the condition is looked at often
    // WaitForMoreEvents sleeps until something happens. Without a 5 ms tick, a quiet loop could
    // sleep past the deadline or miss a condition that another thread made true.
    tick.start(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void spinFor(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    // The extra second keeps the timeout from competing with the condition, which is what normally
    // ends the wait.
    waitFor([&] { return std::chrono::steady_clock::now() >= until; }, duration + 1s);
}

TestPty::TestPty() {
    // O_NOCTTY keeps the terminal from becoming the test's controlling one, and O_CLOEXEC keeps
    // the master out of programs started later, where a copy would hold the line open after
    // closeMaster().
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return;
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        closeMaster();
        return;
    }
    // ptsname returns a buffer that its next call may overwrite, so the path is copied into a
    // string.
    slavePath_ = ::ptsname(master_);
}

void TestPty::write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // One write may take only part of the data, so the loop goes on from what was accepted. It
        // blocks while the terminal's buffer is full, so large writes need a reader at the other
        // end.
        const ssize_t count = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (count <= 0) throw std::runtime_error("writing to the pseudo-terminal failed");
        done += static_cast<std::size_t>(count);
    }
}

std::vector<std::uint8_t> TestPty::read(std::size_t count, std::chrono::milliseconds timeout) {
    std::vector<std::uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd in{master_, POLLIN, 0};
        if (::poll(&in, 1, static_cast<int>(left.count())) <= 0) break;
        std::uint8_t buffer[256];
        // Asks for no more than is still missing, so later bytes stay queued for the next read. On
        // a timeout or error the caller gets the bytes collected so far.
        const ssize_t got = ::read(master_, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (got <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

void TestPty::closeMaster() {
    if (master_ >= 0) ::close(master_);
    // Makes a second call harmless: the destructor calls this again after a test has closed the
    // master, and by then the number could belong to another descriptor.
    master_ = -1;
}

// Linux lists one directory under /proc/self/task for each thread of the process.
int threadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

SimProcess::SimProcess(const std::string& link, const QStringList& extraArguments) {
    QStringList arguments{QStringLiteral("--link"), QString::fromStdString(link)};
    arguments += extraArguments;
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // Connected before the start so that no early line is missed. Output comes in arbitrary
    // pieces: after "RX ff 0" and then "4 90 fe\nTX", the line "RX ff 04 90 fe" is stored and "TX"
    // stays buffered until its newline comes.
    QObject::connect(&process_, &QProcess::readyReadStandardError, [this] {
        buffered_ += process_.readAllStandardError().toStdString();
        for (auto end = buffered_.find('\n'); end != std::string::npos; end = buffered_.find('\n')) {
            lines_.push_back(buffered_.substr(0, end));
            buffered_.erase(0, end + 1);
        }
    });
    process_.start(QStringLiteral(KESTREL_SIM_PATH), arguments);
    if (!process_.waitForStarted(10000)) return;
    // Waits for both the log line and the path itself, so a test can open the link as soon as
    // started() is true.
    started_ = waitFor([&] { return !linesStartingWith("LINK ").empty() && std::filesystem::exists(link); });
}

SimProcess::~SimProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool SimProcess::terminate() {
    process_.terminate();
    return waitForExit();
}

bool SimProcess::waitForExit(std::chrono::milliseconds timeout) {
    return waitFor([&] { return process_.state() == QProcess::NotRunning; }, timeout);
}

std::vector<std::string> SimProcess::lines() { return lines_; }

std::vector<std::string> SimProcess::linesStartingWith(const std::string& tag) {
    std::vector<std::string> found;
    for (const auto& line : lines_)
        if (line.rfind(tag, 0) == 0) found.push_back(line);
    return found;
}

void registerEditorViews() {
    state::limitFlag = "";  // as the editor's load leaves it: no drag under way
    for (int item = 1; item <= 20; ++item) {
        state::ObjectDictionaryArray.add(protocol::parameterItem(item)->fieldKey,
                                       std::make_shared<platform::fakes::InMemoryView>());
    }
    for (const char* key : {"ConnectStatus", "RXcmd", "TXcmd", "errormsg", "ContrainerView_WaitView"}) {
        state::ObjectDictionaryArray.add(key, std::make_shared<platform::fakes::InMemoryView>());
    }
}

platform::View& view(const std::string& key) {
    auto* found = state::ObjectDictionaryArray.find(key);
    if (!found) throw std::logic_error("no view registered under " + key);
    return *found;
}

}  // namespace kestrel::test
