#include "platform/qt/qt_termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/text_format.h"

namespace kestrel::platform {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe, for the handler; -1 while no instance is installed.
volatile sig_atomic_t writeEnd = -1;
std::array<struct sigaction, kSignals.size()> previous{};

void onSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    if (writeEnd >= 0 && ::write(writeEnd, &number, 1) < 0) {
    }
    errno = saved;
}

}  // namespace

QtTerminationSignals::QtTerminationSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        logAs(LogDetail::Problem, "Signals cannot be handled ({}): SIGTERM, SIGINT and SIGHUP end Kestrel at once",
              std::strerror(errno));
        return;
    }
    writeEnd = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readPipe(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Slow system calls on other threads go on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], nullptr, &previous[i]);
        // A signal ignored by whoever started Kestrel stays ignored: SIGHUP under nohup,
        // SIGINT for a program a script runs in the background.
        if (previous[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kSignals[i], &action, nullptr);
    }
}

QtTerminationSignals::~QtTerminationSignals() {
    if (pipe_[0] < 0) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
    writeEnd = -1;
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

std::string QtTerminationSignals::name(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(signal);
    }
}

void QtTerminationSignals::readPipe() {
    unsigned char numbers[16];
    for (;;) {
        const ssize_t count = ::read(pipe_[0], numbers, sizeof numbers);
        if (count <= 0) break;
        for (ssize_t i = 0; i < count; ++i) emit received(numbers[i]);
    }
}

}  // namespace kestrel::platform
