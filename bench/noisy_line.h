#pragma once
// What the benchmarks that feed a hostile line to Kestrel's receive path share: the
// pseudo-terminal the line runs on, and its noise: valid read replies, replies split
// over two writes or joined to the next, random bytes, long runs of FF, FE and 00, and
// 4 KB bursts. The same seed gives the same noise, run after run.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "protocol/mcu_contract.h"

namespace kestrel::bench {

using Bytes = std::vector<std::uint8_t>;

// The noise mix, one piece at a time.
class NoiseMix {
public:
    void next(std::vector<Bytes>& pieces) {
        pieces.clear();
        std::uniform_int_distribution<int> kind(0, 9);
        switch (kind(random_)) {
            case 0: pieces.push_back(reply()); break;
            case 1: {  // a reply split over two writes
                const Bytes whole = reply();
                const auto cut = static_cast<std::ptrdiff_t>(1 + random_() % (whole.size() - 1));
                pieces.emplace_back(whole.begin(), whole.begin() + cut);
                pieces.emplace_back(whole.begin() + cut, whole.end());
                break;
            }
            case 2: {  // two replies joined
                Bytes joined = reply();
                const Bytes second = reply();
                joined.insert(joined.end(), second.begin(), second.end());
                pieces.push_back(joined);
                break;
            }
            case 3:
            case 4: pieces.push_back(randomBytes(1 + random_() % 200)); break;
            case 5: pieces.push_back(Bytes(100 + random_() % 4000, 0xFF)); break;
            case 6: pieces.push_back(Bytes(100 + random_() % 2000, 0xFE)); break;
            case 7: pieces.push_back(Bytes(100 + random_() % 2000, 0x00)); break;
            case 8: pieces.push_back(randomBytes(4096)); break;  // a 4 KB burst
            default: {
                Bytes burst(4096, 0xFF);
                const Bytes frame = reply();
                std::copy(frame.begin(), frame.end(), burst.begin() + 2048);
                pieces.push_back(burst);
                break;
            }
        }
    }

    Bytes randomBytes(std::size_t count) {
        Bytes bytes(count);
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random_());
        return bytes;
    }

private:
    Bytes reply() {
        const auto item = static_cast<std::uint8_t>(1 + random_() % 20);
        return {0xFF, 0x07, protocol::command::ReadSetting, item, 0x00, static_cast<std::uint8_t>(random_()), 0xFE};
    }
    std::mt19937 random_{20261218};
};

// Opens a pseudo-terminal for the line: its master side, non-blocking, and in
// `device` the path of the side the program opens. -1, said on stderr, when there is none.
inline int openLine(const char* program, std::string& device) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "%s: no pseudo-terminal: %s\n", program, std::strerror(errno));
        if (master >= 0) ::close(master);
        return -1;
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    device = ptsname(master);
    return master;
}

// Writes all of `bytes` to a non-blocking descriptor, waiting while it is full.
inline bool writeAll(int fd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count > 0) {
            done += static_cast<std::size_t>(count);
        } else if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 50);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace kestrel::bench
