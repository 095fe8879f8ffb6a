#pragma once
// What a log line is about, so that the system log can file it at a fitting level and
// leave out the chattiest kinds. Every kind still reaches stderr.

namespace kestrel::platform {

enum class LogDetail {
    Event,    // something happened: a port found, opened, a reply decoded
    Problem,  // something went wrong: a port error, a file that cannot be read
    Frame,    // one line per frame sent or received
    Byte,     // one line per byte of a frame
};

}  // namespace kestrel::platform
