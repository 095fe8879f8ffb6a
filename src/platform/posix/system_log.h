#pragma once
// The real system log: each line goes to stderr in the classic
// "YYYY-MM-DD HH:MM:SS.mmm Kestrel[pid:tid] text" form and to syslog(3), with its
// control characters escaped (log_escaping.h) so that one event is one line.

#include "platform/log.h"

namespace kestrel::platform {

class SystemLog : public Log {
public:
    explicit SystemLog(bool toSyslog = true);
    ~SystemLog() override;
    void write(const std::string& line) override;

    // The stderr form of `line`, stamped with the current local time.
    static std::string stamped(const std::string& line);

private:
    bool toSyslog_;
};

}  // namespace kestrel::platform
