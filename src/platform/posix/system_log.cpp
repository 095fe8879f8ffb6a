#include "platform/posix/system_log.h"

#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <cstdio>
#include <ctime>

#include <fmt/format.h>

#include "platform/log_escaping.h"

namespace kestrel::platform {

namespace {

// Held stderr lines beyond this size are written without waiting for the next flush.
constexpr std::size_t kPendingLimit = 16 * 1024;

// The text is passed as an argument, never as the format.
void sendToSyslog(int priority, const std::string& line) { syslog(priority, "%s", line.c_str()); }

// Whether a syslog daemon takes lines on its socket. Without one, syslog(3) makes a
// new socket, fails to connect and closes it again for every line.
bool syslogSocketListens() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, _PATH_LOG, sizeof address.sun_path - 1);
    for (int type : {SOCK_DGRAM, SOCK_STREAM}) {
        const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        const int error = errno;
        ::close(fd);
        if (connected) return true;
        if (error != EPROTOTYPE) return false;  // the other type is tried only on a type mismatch
    }
    return false;
}

// The parts of a line's stamp that seldom change are worked out once: the process id,
// each thread's id, and the date and time for each second. A busy line logs a hundred
// lines a second, and each of these cost a system call or a time-zone conversion.
long processId() {
    static const long pid = static_cast<long>(getpid());  // the program never logs from a fork
    return pid;
}

long threadId() {
    thread_local const long tid = static_cast<long>(syscall(SYS_gettid));
    return tid;
}

const char* secondStamp(std::time_t seconds) {
    thread_local std::time_t stampedSecond = -1;
    thread_local char stamp[32] = {};
    if (seconds != stampedSecond) {
        std::tm local{};
        localtime_r(&seconds, &local);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        stampedSecond = seconds;
    }
    return stamp;
}

}  // namespace

SystemLog::SystemLog(bool toSyslog, SyslogLevel level, SyslogSink sink)
    : toSyslog_(toSyslog), level_(level), sink_(sink ? sink : &sendToSyslog) {
    if (!toSyslog_ || sink) return;
    // One connection, opened now and kept; none at all when nothing listens.
    toSyslog_ = syslogSocketListens();
    if (toSyslog_) openlog("Kestrel", LOG_PID | LOG_NDELAY, LOG_USER);
}

SystemLog::~SystemLog() {
    finish();
    if (toSyslog_ && sink_ == &sendToSyslog) closelog();
}

std::string SystemLog::stamped(const std::string& line) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return fmt::format("{}.{:03d} Kestrel[{}:{}] {}", secondStamp(seconds), static_cast<int>(millis), processId(),
                       threadId(), line);
}

void SystemLog::write(const std::string& line) { writeAs(line, LogDetail::Event); }

void SystemLog::writeAs(const std::string& raw, LogDetail detail) {
    const std::string line = escapeControlCharacters(raw);  // one event, one line
    const std::string stampedLine = stamped(line);
    std::lock_guard guard(lock_);
    pending_ += stampedLine;
    pending_ += '\n';
    if (detail == LogDetail::Problem || pending_.size() >= kPendingLimit) flushLocked();
    if (toSyslog_ && reachesSyslog(detail, level_)) sink_(syslogPriority(detail), line);
}

void SystemLog::writeOut() {
    std::lock_guard guard(lock_);
    flushLocked();
}

void SystemLog::flushLocked() {
    if (pending_.empty()) return;
    std::fwrite(pending_.data(), 1, pending_.size(), stderr);
    std::fflush(stderr);
    pending_.clear();
}

}  // namespace kestrel::platform
