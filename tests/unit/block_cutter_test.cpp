// The block cutter: how the received byte stream is cut into the blocks the receive
// handler judges one by one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/block_cutter.h"

namespace kestrel::protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One step of what the line does: bytes arrive in one read, or the line goes idle.
struct Step {
    Bytes bytes;  // empty: the line stays idle long enough for a flush
};

struct CutCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Bytes> blocks;  // every block handed on, in order
};

const Step kIdle{};

std::vector<Bytes> run(const std::vector<Step>& steps) {
    BlockCutter cutter;
    std::vector<Bytes> out;
    for (const auto& step : steps) {
        if (step.bytes.empty()) {
            for (auto& block : cutter.flush()) out.push_back(block);
            continue;
        }
        for (auto& block : cutter.feed(step.bytes.data(), step.bytes.size())) out.push_back(block);
    }
    return out;
}

// Test names in ctest carry the case's name, not its bytes.
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class BlockCutterTable : public testing::TestWithParam<CutCase> {};

TEST_P(BlockCutterTable, CutsTheStreamIntoBlocks) { EXPECT_EQ(run(GetParam().steps), GetParam().blocks); }

const Bytes kRead1{0xFF, 0x07, 0x91, 0x01, 0x00, 0x01, 0xFE};
const Bytes kRead2{0xFF, 0x07, 0x91, 0x02, 0x00, 0x02, 0xFE};
const Bytes kInit{0xFF, 0x05, 0x90, 0x01, 0xFE};

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockCutterTable,
    testing::Values(
        CutCase{"WholeFrameAtOnce", {{kRead1}}, {kRead1}},
        CutCase{"FrameSplitOverTwoReads", {{{0xFF, 0x07, 0x91}}, {{0x01, 0x00, 0x01, 0xFE}}}, {kRead1}},
        CutCase{"FrameSplitWithIdleGapStaysWhole",  // an adapter's latency gap is not the frame's end
                {{{0xFF, 0x07, 0x91, 0x01}}, {{0x00, 0x01, 0xFE}}},
                {kRead1}},
        CutCase{"FrameByteByByte",
                {{{0xFF}}, {{0x05}}, {{0x90}}, {{0x01}}, {{0xFE}}},
                {kInit}},
        CutCase{"TwoFramesJoined", {{{0xFF, 0x07, 0x91, 0x01, 0x00, 0x01, 0xFE, 0xFF, 0x07, 0x91, 0x02, 0x00, 0x02, 0xFE}}},
                {kRead1, kRead2}},
        CutCase{"JoinedAcrossReads",
                {{{0xFF, 0x07, 0x91, 0x01, 0x00, 0x01, 0xFE, 0xFF, 0x07}}, {{0x91, 0x02, 0x00, 0x02, 0xFE}}},
                {kRead1, kRead2}},
        CutCase{"ValueBytesFfAndFeInsideAFrame",
                {{{0xFF, 0x07, 0x91, 0x09, 0xFF, 0xFE, 0xFE}}},
                {{0xFF, 0x07, 0x91, 0x09, 0xFF, 0xFE, 0xFE}}},
        CutCase{"ShortestFrame", {{{0xFF, 0x03, 0xFE}}}, {{0xFF, 0x03, 0xFE}}},
        CutCase{"LoneZeroIsItsOwnBlock", {{{0x00}}, kIdle}, {{0x00}}},
        CutCase{"ZeroBeforeAFrameStaysApart", {{{0x00, 0xFF, 0x05, 0x90, 0x01, 0xFE}}}, {{0x00}, kInit}},
        CutCase{"ZeroAfterAFrameStaysApart", {{{0xFF, 0x05, 0x90, 0x01, 0xFE, 0x00}}, kIdle}, {kInit, {0x00}}},
        CutCase{"TwoZerosTogetherAreOneBlock", {{{0x00, 0x00}}, kIdle}, {{0x00, 0x00}}},
        CutCase{"GarbageGoesOutWhenIdle", {{{0x05, 0x90, 0x01, 0xFE}}, kIdle}, {{0x05, 0x90, 0x01, 0xFE}}},
        CutCase{"GarbageBeforeAFrameIsCutOff", {{{0x12, 0x34, 0xFF, 0x05, 0x90, 0x01, 0xFE}}}, {{0x12, 0x34}, kInit}},
        CutCase{"UnfinishedFrameGoesOutWhenIdle", {{{0xFF, 0x05, 0x90, 0x01}}, kIdle}, {{0xFF, 0x05, 0x90, 0x01}}},
        CutCase{"LoneStartByteGoesOutWhenIdle", {{{0xFF}}, kIdle}, {{0xFF}}},
        CutCase{"BrokenLengthByteThenGoodFrame",  // length 6 for five bytes: cut at the next start
                {{{0xFF, 0x06, 0x90, 0x01, 0xFE, 0xFF, 0x05, 0x90, 0x01, 0xFE}}},
                {{0xFF, 0x06, 0x90, 0x01, 0xFE}, kInit}},
        CutCase{"BrokenLengthByteAlone", {{{0xFF, 0x06, 0x90, 0x01, 0xFE}}, kIdle}, {{0xFF, 0x06, 0x90, 0x01, 0xFE}}},
        CutCase{"LengthTooShortForAFrame", {{{0xFF, 0x01, 0x02}}, kIdle}, {{0xFF, 0x01, 0x02}}},
        CutCase{"LengthBeyondAnyFrameResyncs",  // a stray start byte in front of a frame
                {{{0xFF, 0xFF, 0x05, 0x90, 0x01, 0xFE}}},
                {{0xFF}, kInit}},
        CutCase{"NoEndByteWhereTheLengthSays",
                {{{0xFF, 0x05, 0x90, 0x01, 0x02, 0x03}}, kIdle},
                {{0xFF, 0x05, 0x90, 0x01, 0x02, 0x03}}},
        // Noise stays together: bytes that cannot begin a frame join the noise in front
        // of them, so a burst is one block per idle gap, as one read of it would be.
        CutCase{"RunOfStartBytesIsOneBlock", {{Bytes(40, 0xFF)}, kIdle}, {Bytes(40, 0xFF)}},
        CutCase{"NoiseOverSeveralReadsIsOneBlock",
                {{{0xFF, 0xFF, 0x00}}, {{0xFE, 0xFF, 0x00}}, {{0x00, 0xFF}}, kIdle},
                {{0xFF, 0xFF, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0xFF}}},
        CutCase{"NoiseOnEachSideOfAnIdleGapIsTwoBlocks",
                {{{0xFF, 0xFF}}, kIdle, {{0xFE, 0xFE}}, kIdle},
                {{0xFF, 0xFF}, {0xFE, 0xFE}}},
        CutCase{"FrameInsideNoiseIsCutOut",
                {{{0xFF, 0xFF, 0x12, 0xFF, 0x05, 0x90, 0x01, 0xFE, 0xFF, 0x00, 0xFF}}, kIdle},
                {{0xFF, 0xFF, 0x12}, kInit, {0xFF, 0x00, 0xFF}}},
        CutCase{"BrokenFrameJoinsTheNoiseBehindIt",  // length 6 for five bytes, then more noise
                {{{0xFF, 0x06, 0x90, 0x01, 0xFE, 0xFF, 0xFF, 0x11}}, kIdle},
                {{0xFF, 0x06, 0x90, 0x01, 0xFE, 0xFF, 0xFF, 0x11}}},
        CutCase{"FrameSplitInsideNoiseStaysWhole",
                {{{0x33, 0xFF, 0x07, 0x91}}, {{0x01, 0x00, 0x01, 0xFE, 0x44}}, kIdle},
                {{0x33}, kRead1, {0x44}}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the reader may sleep through: the bytes the begun frame still needs.
TEST(BlockCutter, CountsTheBytesABegunFrameStillNeeds) {
    struct Case {
        Bytes fed;
        std::size_t awaited;
    };
    const std::vector<Case> cases{
        {{}, 0},
        {{0xFF}, 0},                           // its length is not in yet
        {{0xFF, 0x07}, 5},
        {{0xFF, 0x07, 0x91, 0x01, 0x00, 0x01}, 1},
        {kRead1, 0},                           // whole and handed on
        {{0x12, 0x34, 0xFF, 0x07, 0x91}, 4},   // noise in front does not count
        {{0xFF, 0x01}, 0},                     // a length no frame has: noise
        {{0xFF, 0x07, 0x91, 0x01, 0x00, 0x01, 0xFE, 0xFF, 0x05}, 3},  // the next frame begun
    };
    for (const auto& c : cases) {
        BlockCutter cutter;
        cutter.feed(c.fed.data(), c.fed.size());
        EXPECT_EQ(cutter.bytesAwaited(), c.awaited) << testing::PrintToString(c.fed);
    }
}

TEST(BlockCutter, WaitsLongerForTheRestOfAFrameThanForMoreGarbage) {
    BlockCutter cutter;
    EXPECT_FALSE(cutter.idleTimeout());
    const Bytes half{0xFF, 0x07, 0x91};
    cutter.feed(half.data(), half.size());
    ASSERT_TRUE(cutter.idleTimeout());
    EXPECT_EQ(*cutter.idleTimeout(), BlockCutter::kUnfinishedFrameIdle);
    cutter.flush();

    const Bytes noise{0x12};
    cutter.feed(noise.data(), noise.size());
    ASSERT_TRUE(cutter.idleTimeout());
    EXPECT_EQ(*cutter.idleTimeout(), BlockCutter::kGarbageIdle);
    EXPECT_LT(BlockCutter::kGarbageIdle, BlockCutter::kUnfinishedFrameIdle);
}

TEST(BlockCutter, TenThousandStartBytesInOneBurstAreOneBlock) {
    BlockCutter cutter;
    const Bytes noise(10000, 0xFF);
    std::size_t blocks = 0;
    for (std::size_t at = 0; at < noise.size(); at += 4096) {  // the reader's read size
        blocks += cutter.feed(noise.data() + at, std::min<std::size_t>(4096, noise.size() - at)).size();
    }
    EXPECT_EQ(blocks, 0u) << "nothing goes out before the line is idle";
    EXPECT_EQ(cutter.flush(), std::vector<Bytes>{noise});
}

TEST(BlockCutter, EndlessNoiseStillComesOutInBoundedBlocks) {
    BlockCutter cutter;
    const Bytes noise(5 * BlockCutter::kMaxNoiseBlock, 0xFF);
    std::size_t handedOn = 0;
    for (std::size_t at = 0; at < noise.size(); at += 4096) {
        for (const auto& block : cutter.feed(noise.data() + at, std::min<std::size_t>(4096, noise.size() - at))) {
            EXPECT_LE(block.size(), BlockCutter::kMaxNoiseBlock);
            handedOn += block.size();
        }
    }
    EXPECT_GE(handedOn, 4 * BlockCutter::kMaxNoiseBlock);
}

}  // namespace
}  // namespace kestrel::protocol
