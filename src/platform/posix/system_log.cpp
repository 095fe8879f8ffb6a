#include "platform/posix/system_log.h"

#include <sys/syscall.h>
#include <syslog.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include <fmt/format.h>

#include "platform/log_escaping.h"

namespace kestrel::platform {

namespace {

// The text is passed as an argument, never as the format.
void sendToSyslog(int priority, const std::string& line) { syslog(priority, "%s", line.c_str()); }

}  // namespace

SystemLog::SystemLog(bool toSyslog, SyslogLevel level, SyslogSink sink)
    : toSyslog_(toSyslog), level_(level), sink_(sink ? sink : &sendToSyslog) {
    if (toSyslog_ && !sink) openlog("Kestrel", LOG_PID, LOG_USER);
}

SystemLog::~SystemLog() {
    if (toSyslog_ && sink_ == &sendToSyslog) closelog();
}

std::string SystemLog::stamped(const std::string& line) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return fmt::format("{}.{:03d} Kestrel[{}:{}] {}", stamp, static_cast<int>(millis),
                       static_cast<long>(getpid()), static_cast<long>(syscall(SYS_gettid)), line);
}

void SystemLog::write(const std::string& line) { writeAs(line, LogDetail::Event); }

void SystemLog::writeAs(const std::string& raw, LogDetail detail) {
    static std::mutex lock;  // reader threads may log too; keep lines whole
    const std::string line = escapeControlCharacters(raw);  // one event, one line
    const std::string out = stamped(line) + "\n";
    std::lock_guard guard(lock);
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
    if (toSyslog_ && reachesSyslog(detail, level_)) sink_(syslogPriority(detail), line);
}

}  // namespace kestrel::platform
