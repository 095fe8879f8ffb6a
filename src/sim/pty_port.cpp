#include "sim/pty_port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace kestrel::sim {

namespace fs = std::filesystem;

namespace {

std::runtime_error failure(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

PtyPort::PtyPort(std::string linkPath) : linkPath_(std::move(linkPath)) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) throw failure("cannot open a pseudo-terminal");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw failure("cannot unlock the pseudo-terminal");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) throw failure("cannot name the pseudo-terminal");
    devicePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) throw failure("cannot open " + devicePath_);
    // Raw, like the line the program sets up, so that nothing is echoed or changed
    // before it opens the port.
    termios tio{};
    if (::tcgetattr(slave_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B115200);
        ::cfsetospeed(&tio, B115200);
        ::tcsetattr(slave_, TCSANOW, &tio);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    createLink();
}

void PtyPort::createLink() {
    const fs::path link(linkPath_);
    std::error_code error;
    if (link.has_parent_path()) {
        fs::create_directories(link.parent_path(), error);
        if (error) throw std::runtime_error("cannot make " + link.parent_path().string() + ": " + error.message());
    }
    // Only a link of ours (from a simulator that was killed) may be replaced.
    const auto status = fs::symlink_status(link, error);
    if (fs::exists(status) && !fs::is_symlink(status)) {
        throw std::runtime_error(linkPath_ + " exists and is not a link; not replacing it");
    }
    // Made under a hidden name and renamed into place, so that the port appears at
    // once and whole.
    const fs::path temporary =
        link.parent_path() / ("." + link.filename().string() + "." + std::to_string(::getpid()));
    ::unlink(temporary.c_str());
    if (::symlink(devicePath_.c_str(), temporary.c_str()) != 0) throw failure("cannot link " + temporary.string());
    if (::rename(temporary.c_str(), link.c_str()) != 0) {
        const auto error = failure("cannot put the link at " + linkPath_);
        ::unlink(temporary.c_str());
        throw error;
    }
}

void PtyPort::unplug() {
    if (master_ < 0) return;
    char target[256];
    const ssize_t length = ::readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (length > 0 && std::string(target, static_cast<std::size_t>(length)) == devicePath_) {
        ::unlink(linkPath_.c_str());
    }
    if (slave_ >= 0) ::close(slave_);
    ::close(master_);
    slave_ = master_ = -1;
}

}  // namespace kestrel::sim
