// A noisy serial line for the real program: makes a pseudo-terminal, links it into a
// port folder under the given name (a "usb-..." name, so that Kestrel offers it), and
// once Kestrel has written its first byte to it (the init frame after the open pause)
// fills it with noise for a set time, as fast as the pseudo-terminal takes it or at
// the line's own 115200 baud. What Kestrel writes is read and thrown away, so its
// writes never block. Prints "LINK <link> -> <device>" when the link is in place,
// "FLOOD START" and "FLOOD END <bytes> bytes" around the noise, then keeps the line
// open, quiet, until it is ended (SIGTERM or SIGINT), and removes the link.
// Usage: kestrel-line-flood --link PATH [--seconds N] [--noise mix|random] [--baud]
//   mix (the default): the soak benchmark's mix, valid replies among the noise;
//   random: random bytes only.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "noisy_line.h"

using namespace kestrel::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kLineBytesPerSecond = 115200.0 / 10.0;

std::atomic<bool> ended{false};
void endOnSignal(int) { ended = true; }

struct Options {
    std::string link;
    int seconds = 30;
    bool random = false;
    bool paced = false;
};

bool parse(int argc, char* argv[], Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--link" && hasValue) options.link = argv[++i];
        else if (arg == "--seconds" && hasValue) options.seconds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--noise" && hasValue) options.random = std::strcmp(argv[++i], "random") == 0;
        else if (arg == "--baud") options.paced = true;
        else return false;
    }
    return !options.link.empty();
}

// Reads what the program writes; true once the first byte came.
class Drain {
public:
    explicit Drain(int master) : master_(master), thread_([this] { run(); }) {}
    ~Drain() {
        stop_ = true;
        thread_.join();
    }
    bool heardFrom() const { return bytes_ > 0; }

private:
    void run() {
        std::uint8_t buffer[4096];
        while (!stop_) {
            pollfd in{master_, POLLIN, 0};
            // Before the program opens the line, and after it closes it, the master
            // reports a hang-up: wait instead of spinning on it.
            if (::poll(&in, 1, 20) <= 0 || !(in.revents & POLLIN)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            const ssize_t count = ::read(master_, buffer, sizeof buffer);
            if (count > 0) bytes_ += static_cast<std::size_t>(count);
        }
    }

    int master_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> bytes_{0};
    std::thread thread_;
};

std::size_t flood(int master, const Options& options) {
    NoiseMix mix;
    std::vector<Bytes> pieces;
    std::size_t written = 0;
    const auto started = Clock::now();
    const auto end = started + std::chrono::seconds(options.seconds);
    while (Clock::now() < end && !ended) {
        if (options.random) pieces.assign(1, mix.randomBytes(4096));
        else mix.next(pieces);
        for (const auto& piece : pieces) {
            if (!writeAll(master, piece)) return written;
            written += piece.size();
        }
        if (options.paced) {
            std::this_thread::sleep_until(started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                                        static_cast<double>(written) / kLineBytesPerSecond)));
        }
    }
    return written;
}

}  // namespace

int main(int argc, char* argv[]) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: kestrel-line-flood --link PATH [--seconds N] [--noise mix|random] [--baud]\n");
        return 2;
    }
    std::string device;
    const int master = openLine("kestrel-line-flood", device);
    if (master < 0) return 1;
    ::unlink(options.link.c_str());
    if (::symlink(device.c_str(), options.link.c_str()) != 0) {
        std::fprintf(stderr, "kestrel-line-flood: cannot link %s: %s\n", options.link.c_str(), std::strerror(errno));
        return 1;
    }
    signal(SIGTERM, endOnSignal);
    signal(SIGINT, endOnSignal);
    std::printf("LINK %s -> %s\n", options.link.c_str(), device.c_str());
    std::fflush(stdout);
    {
        Drain drain(master);
        while (!drain.heardFrom() && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!ended) {
            std::printf("FLOOD START\n");
            std::fflush(stdout);
            const std::size_t written = flood(master, options);
            std::printf("FLOOD END %zu bytes\n", written);
            std::fflush(stdout);
        }
        while (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::unlink(options.link.c_str());
    ::close(master);
    return 0;
}
