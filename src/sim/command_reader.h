#pragma once
// Takes the command frames out of the byte stream from the program. Every command
// comes as a 50-byte block (the frame, then zeros), but nothing here relies on that:
// zero padding is skipped, and after bytes that cannot begin a frame, or a frame
// whose end byte is not where its length says, the reader looks for the next start
// byte, so it gets back in step after noise or a lost byte.

#include <cstdint>
#include <vector>

namespace kestrel::sim {

using Bytes = std::vector<std::uint8_t>;

struct ReadResult {
    std::vector<Bytes> frames;   // whole frames, start byte to end byte
    std::vector<Bytes> skipped;  // runs of bytes that were not part of a frame (padding excluded)
};

class CommandReader {
public:
    ReadResult feed(const std::uint8_t* data, std::size_t size);

private:
    // Moves the front byte out of pending_ into the skipped run.
    void skipOne();
    void endSkippedRun(ReadResult& result);

    Bytes pending_;
    Bytes skipping_;
};

}  // namespace kestrel::sim
