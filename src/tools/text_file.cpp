#include "tools/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/text_format.h"
#include "tools/file_descriptor.h"

namespace kestrel::tools {

using platform::localized;

namespace {

std::string systemError() { return std::strerror(errno); }

// The number of continuation bytes a lead byte announces, or -1 for a byte that
// cannot start a character.
int continuationCount(unsigned char lead) {
    if (lead < 0x80) return 0;
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return -1;
}

// The range the first continuation byte must lie in: narrower after E0, ED, F0 and
// F4, which is what rules out overlong forms, surrogates and values past U+10FFFF.
bool firstContinuationFits(unsigned char lead, unsigned char next) {
    switch (lead) {
        case 0xE0: return next >= 0xA0 && next <= 0xBF;
        case 0xED: return next >= 0x80 && next <= 0x9F;
        case 0xF0: return next >= 0x90 && next <= 0xBF;
        case 0xF4: return next >= 0x80 && next <= 0x8F;
        default: return next >= 0x80 && next <= 0xBF;
    }
}

// Drops a last character that the read cut short, so that a beginning is valid text.
void dropCutCharacter(std::string& text) {
    for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const int more = continuationCount(byte);
        if (more >= 0 && static_cast<std::size_t>(more) >= back) text.erase(text.size() - back);
        return;
    }
}

// Reads up to `maxBytes` from an open file; false with errno set on a read error.
bool readUpTo(int fd, std::size_t maxBytes, std::string& bytes) {
    char buffer[64 * 1024];
    while (bytes.size() < maxBytes) {
        const std::size_t want = std::min(sizeof buffer, maxBytes - bytes.size());
        const ssize_t count = ::read(fd, buffer, want);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace

bool isValidUtf8(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int more = continuationCount(lead);
        if (more < 0) return false;
        for (int k = 1; k <= more; ++k) {
            if (i + static_cast<std::size_t>(k) >= bytes.size()) return false;
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            const bool fits = k == 1 ? firstContinuationFits(lead, next) : (next >= 0x80 && next <= 0xBF);
            if (!fits) return false;
        }
        i += 1 + static_cast<std::size_t>(more);
    }
    return true;
}

TextFileRead readUtf8File(const std::string& path, std::size_t maxBytes) {
    // Not blocking: a pipe or a device named like a list must not hang the window.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    TextFileRead read;
    if (!file.isOpen()) {
        read.error = errno == ENOENT ? localized("reason_no_such_file") : systemError();
        return read;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        read.error = systemError();
        return read;
    }
    read.fileSize = status.st_size;
    read.identity = identityOf(status);
    if (!S_ISREG(status.st_mode)) {
        read.error = localized("reason_not_regular_file");
        return read;
    }
    std::string bytes;
    bytes.reserve(std::min<std::size_t>(maxBytes, static_cast<std::size_t>(status.st_size)));
    if (!readUpTo(file.get(), maxBytes, bytes)) {
        read.error = systemError();
        return read;
    }
    const bool stoppedShort = bytes.size() == maxBytes && static_cast<std::uint64_t>(status.st_size) > maxBytes;
    if (stoppedShort) dropCutCharacter(bytes);
    if (!isValidUtf8(bytes)) {
        read.error = localized("reason_not_utf8");
        return read;
    }
    read.text = std::move(bytes);
    return read;
}

std::string withoutByteOrderMark(std::string text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

}  // namespace kestrel::tools
