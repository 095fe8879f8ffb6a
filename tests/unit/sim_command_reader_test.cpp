// The simulator's command reader: frames out of the stream of 50-byte blocks, and
// back in step after noise.

#include <gtest/gtest.h>

#include "sim/command_reader.h"

namespace kestrel::sim {
namespace {

// Feeds byte chunks to a CommandReader and compares the frames and the skipped bytes it gives
// back. This helper pads a frame with zeros to the 50 bytes of a block, and joined strings blocks
// and noise together. A case lists its chunks in order of arrival, and one reader takes them all,
// because it has to remember an unfinished frame between calls.
Bytes block(Bytes frame) {
    frame.resize(50, 0x00);
    return frame;
}

struct ReaderCase {
    const char* name;
    std::vector<Bytes> chunks;
    std::vector<Bytes> frames;
    // Bytes given up as noise, one entry per run. Zero padding is not listed, as OneBlock shows
    // with its empty list.
    std::vector<Bytes> skipped;
};

// Test names in ctest carry the case's name, not its bytes.
void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

class CommandReaderTable : public testing::TestWithParam<ReaderCase> {};

TEST_P(CommandReaderTable, TakesFramesOut) {
    CommandReader reader;
    ReadResult all;
    for (const auto& chunk : GetParam().chunks) {
        auto result = reader.feed(chunk.data(), chunk.size());
        // Results are gathered over all chunks, so a case does not say which call delivered a
        // frame.
        all.frames.insert(all.frames.end(), result.frames.begin(), result.frames.end());
        all.skipped.insert(all.skipped.end(), result.skipped.begin(), result.skipped.end());
    }
    EXPECT_EQ(all.frames, GetParam().frames);
    EXPECT_EQ(all.skipped, GetParam().skipped);
}

const Bytes kInit{0xFF, 0x04, 0x90, 0xFE};
const Bytes kRead5{0xFF, 0x05, 0x91, 0x05, 0xFE};
// The second byte, 0x07, counts the whole frame. The first 0xFE is part of the value 0x7FFE, so a
// reader that stopped at the first end byte would cut the frame one byte short.
const Bytes kWrite{0xFF, 0x07, 0x92, 0x09, 0x7F, 0xFE, 0xFE};

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// BlockSplitAcrossReads has no padding: 2 bytes, then 3, and the frame is out without waiting for
// 50. The length 0x01 is impossible because start, length, command and end already take 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandReaderTable,
    testing::Values(
        ReaderCase{"OneBlock", {block(kInit)}, {kInit}, {}},
        ReaderCase{"BlocksBackToBack", {joined({block(kInit), block(kRead5), block(kWrite)})}, {kInit, kRead5, kWrite}, {}},
        ReaderCase{"BlockSplitAcrossReads", {Bytes(kRead5.begin(), kRead5.begin() + 2), Bytes(kRead5.begin() + 2, kRead5.end())},
                   {kRead5}, {}},
        ReaderCase{"EndByteValueInsideParameters", {block(kWrite)}, {kWrite}, {}},
        ReaderCase{"NoiseBeforeAFrame", {joined({{0x12, 0x34}, block(kInit)})}, {kInit}, {{0x12, 0x34}}},
        ReaderCase{"StartByteWithImpossibleLength", {joined({{0xFF, 0x01}, block(kInit)})}, {kInit}, {{0xFF, 0x01}}},
        ReaderCase{"FrameWithoutItsEndByte",  // FF 05 91 05 00: the reader finds the next frame
                   {joined({{0xFF, 0x05, 0x91, 0x05, 0x00, 0x00}, block(kInit)})},
                   {kInit},
                   {{0xFF, 0x05, 0x91, 0x05}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::sim
