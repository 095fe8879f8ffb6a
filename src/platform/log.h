#pragma once
// The system log: one line per event.

#include <string>

namespace kestrel::platform {

class Log {
public:
    virtual ~Log() = default;
    virtual void write(const std::string& line) = 0;
};

}  // namespace kestrel::platform
