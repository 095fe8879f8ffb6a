/*
 * Forks a child that opens the device and then sleeps until it is killed. A pipe makes the
 * constructor wait for the child's signal, and the destructor kills and reaps the child.
 */
#include "support/holding_process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace kestrel::support {

HoldingProcess::HoldingProcess(const std::string& name, const std::string& path, Hold hold, int keep) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
        // Inherited copies would keep the test's terminals open after the test closed them. The
        // pipe's write end must stay for the signal below.
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != ready[1] && fd != keep) ::close(fd);
        }
        const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd >= 0 && hold == Hold::Locked) {
            ::flock(fd, LOCK_EX);
            ::ioctl(fd, TIOCEXCL);
        }
        // Sent after the open and lock attempts, so the parent goes on only once they are done.
        [[maybe_unused]] auto written = ::write(ready[1], "x", 1);
        for (;;) ::pause();
    }
    char byte;
    [[maybe_unused]] auto got = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ::close(ready[1]);
}

HoldingProcess::~HoldingProcess() {
    // Without a child there is nothing to reap, and kill with -1 would signal every process it may
    // reach.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace kestrel::support
