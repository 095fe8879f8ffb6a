#include "cli/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "cli/exit_status.h"

namespace kestrel::cli {

namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = ::write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

[[noreturn]] void fileFailure(const std::string& path, const std::string& why) {
    fail(ExitStatus::Usage, fmt::format("{}: {}", path, why));
}

}  // namespace

void writeFileAtomically(const std::string& path, const std::string& text) {
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) fileFailure(path, fmt::format("cannot write in {}: {}", folder.string(), std::strerror(errno)));

    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::fchmod(fd, 0644);
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int why = written ? errno : savedErrno;
        ::unlink(temporary.c_str());
        fileFailure(path, std::strerror(why));
    }
}

}  // namespace kestrel::cli
