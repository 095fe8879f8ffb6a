#pragma once
// kestrel-cli's exit statuses, and the failure that carries one up to the entry
// point, which prints its text on stderr and exits with its status.

#include <stdexcept>
#include <string>

namespace kestrel::cli {

enum class ExitStatus : int {
    Done = 0,
    ServoError = 1,   // the servo or the MCU reported an error; a check-up check failed
    Warning = 1,      // doctor: a check warned
    Usage = 2,        // the command line (or a file it names) is wrong
    PortError = 3,    // the port cannot be opened, went away or cannot be written
    ServoCount = 4,   // no servo answers, or more than one
    Timeout = 5,      // the MCU did not answer in time
    Cancelled = 6,    // interrupted (Ctrl+C) before a check-up finished
    FileError = 7,    // a file the user named cannot be read, or cannot be written there
};

class CommandFailure : public std::runtime_error {
public:
    CommandFailure(ExitStatus status, const std::string& message) : std::runtime_error(message), status_(status) {}
    ExitStatus status() const { return status_; }

    // The command has reported the failure itself (detect with no servo, its count
    // included): only the exit status remains to be given.
    static CommandFailure reported(ExitStatus status, const std::string& message) {
        CommandFailure failure(status, message);
        failure.alreadyReported_ = true;
        return failure;
    }
    bool alreadyReported() const { return alreadyReported_; }

private:
    ExitStatus status_;
    bool alreadyReported_ = false;
};

[[noreturn]] inline void fail(ExitStatus status, const std::string& message) { throw CommandFailure(status, message); }

}  // namespace kestrel::cli
