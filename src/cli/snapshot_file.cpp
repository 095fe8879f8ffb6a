#include "cli/snapshot_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "cli/exit_status.h"

namespace kestrel::cli {

namespace fs = std::filesystem;

namespace {

// A backup of fifteen numbers is well under a kilobyte; anything far larger is not one.
constexpr std::uintmax_t kMaxBackupSize = 1 << 20;

[[noreturn]] void fileFailure(const std::string& path, const std::string& why) {
    fail(ExitStatus::Usage, fmt::format("{}: {}", path, why));
}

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

}  // namespace

protocol::SettingsSnapshot readBackupFile(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) fileFailure(path, error ? error.message() : "not a file");
    const auto size = fs::file_size(path, error);
    if (error) fileFailure(path, error.message());
    if (size > kMaxBackupSize) fileFailure(path, "too large to be a backup");

    std::ifstream in(path, std::ios::binary);
    if (!in) fileFailure(path, std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    const auto decoded = protocol::importSnapshotsJson(text.str());
    if (decoded.error) fileFailure(path, "not a settings backup: " + *decoded.error);
    if (decoded.snapshots.size() != 1) {
        fileFailure(path, fmt::format("holds {} snapshots; a backup holds exactly one", decoded.snapshots.size()));
    }
    return decoded.snapshots.front();
}

void writeBackupFile(const std::string& path, const protocol::SettingsSnapshot& snapshot) {
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) fileFailure(path, fmt::format("cannot write in {}: {}", folder.string(), std::strerror(errno)));

    const std::string text = protocol::exportSnapshotsJson({snapshot});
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
