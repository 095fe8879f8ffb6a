#pragma once
// The real system log: each line goes to stderr in the classic
// "YYYY-MM-DD HH:MM:SS.mmm Kestrel[pid:tid] text" form and, as far as the syslog
// level lets it, to syslog(3) at a priority that fits its kind; control characters
// are escaped (log_escaping.h) so that one event is one line. The stderr lines are
// gathered and written together by flush(), which the program calls once per turn of
// its event loop; a problem line, a full buffer and the end of the log write them
// out at once. The syslog connection is opened once, and not at all when no syslog
// daemon listens.

#include <mutex>
#include <string>

#include "platform/log.h"
#include "platform/posix/syslog_policy.h"

namespace kestrel::platform {

class SystemLog : public Log {
public:
    // Where syslog lines go: syslog(3) unless a test gives its own.
    using SyslogSink = void (*)(int priority, const std::string& line);

    explicit SystemLog(bool toSyslog = true, SyslogLevel level = SyslogLevel::Normal, SyslogSink sink = nullptr);
    ~SystemLog() override;
    void write(const std::string& line) override;
    void writeAs(const std::string& line, LogDetail detail) override;

    // The stderr form of `line`, stamped with the current local time.
    static std::string stamped(const std::string& line);

protected:
    void writeOut() override;

private:
    void flushLocked();

    std::mutex lock_;  // reader threads log too; lines stay whole and in order
    std::string pending_;  // stamped stderr lines not yet written
    bool toSyslog_;
    SyslogLevel level_;
    SyslogSink sink_;
};

}  // namespace kestrel::platform
