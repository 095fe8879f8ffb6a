// Loaded with LD_PRELOAD into a Qt program on X11 by kestrel-startup-bench: notes when
// the program's first frame goes to the X server, the first time Qt's X11 backing
// store hands a window's pixels over (xcb_shm_put_image), and writes the milliseconds
// since KESTREL_PROBE_T0_NS (CLOCK_MONOTONIC, set by the launcher just before it
// started the program) to the file KESTREL_PROBE_OUT. Then it passes the call on;
// with KESTREL_PROBE_EXIT set it ends the program there instead (bench/startup_gui.sh
// counts the instructions up to the first frame under callgrind that way).

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// What the interposed call needs of libxcb's types, declared here so that the probe
// needs no X development files: ids are 32-bit numbers, a request's cookie is its
// sequence number.
struct xcb_connection_t;
struct xcb_void_cookie_t {
    unsigned int sequence;
};

namespace {

std::atomic<bool> noted{false};

void noteFirstFrame() {
    if (noted.exchange(true)) return;
    const char* t0 = std::getenv("KESTREL_PROBE_T0_NS");
    const char* out = std::getenv("KESTREL_PROBE_OUT");
    if (!t0 || !out) return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const double nowNs = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%.3f\n", (nowNs - std::strtod(t0, nullptr)) / 1e6);
    const int fd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    [[maybe_unused]] const auto written = ::write(fd, line, static_cast<std::size_t>(length));
    ::close(fd);
}

}  // namespace

extern "C" xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, uint32_t drawable, uint32_t gc,
                                              uint16_t total_width, uint16_t total_height, uint16_t src_x,
                                              uint16_t src_y, uint16_t src_width, uint16_t src_height, int16_t dst_x,
                                              int16_t dst_y, uint8_t depth, uint8_t format, uint8_t send_event,
                                              uint32_t shmseg, uint32_t offset) {
    using Real = xcb_void_cookie_t (*)(xcb_connection_t*, uint32_t, uint32_t, uint16_t, uint16_t,
                                       uint16_t, uint16_t, uint16_t, uint16_t, int16_t, int16_t, uint8_t, uint8_t,
                                       uint8_t, uint32_t, uint32_t);
    // Qt's platform plugin loads libxcb-shm with itself, out of the global scope that
    // RTLD_NEXT searches: asked of the library itself, which is loaded by now.
    static const auto real = [] {
        void* found = ::dlsym(RTLD_NEXT, "xcb_shm_put_image");
        if (!found) {
            if (void* library = ::dlopen("libxcb-shm.so.0", RTLD_NOW | RTLD_NOLOAD)) found = ::dlsym(library, "xcb_shm_put_image");
        }
        return reinterpret_cast<Real>(found);
    }();
    noteFirstFrame();
    if (std::getenv("KESTREL_PROBE_EXIT")) ::_exit(0);
    return real(c, drawable, gc, total_width, total_height, src_x, src_y, src_width, src_height, dst_x, dst_y, depth,
                format, send_event, shmseg, offset);
}
