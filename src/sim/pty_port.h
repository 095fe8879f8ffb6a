#pragma once
// The simulator's end of the line: a pseudo-terminal whose other end (the slave
// device, /dev/pts/N) is the serial port the program opens, made visible under a
// link in a port folder.

#include <string>

namespace kestrel::sim {

class PtyPort {
public:
    // Opens the pseudo-terminal and links `linkPath` to it; throws std::runtime_error
    // with a message when that cannot be done.
    explicit PtyPort(std::string linkPath);
    ~PtyPort() { unplug(); }
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    int fd() const { return master_; }  // non-blocking
    const std::string& devicePath() const { return devicePath_; }
    const std::string& linkPath() const { return linkPath_; }

    // Removes the link (if it still points here) and closes both ends: the program
    // sees the device go away.
    void unplug();

private:
    void createLink();

    std::string linkPath_;
    std::string devicePath_;
    int master_ = -1;
    // The simulator keeps the slave open too: without it a pseudo-terminal whose
    // program has closed the port reports a hang-up on every poll.
    int slave_ = -1;
};

}  // namespace kestrel::sim
