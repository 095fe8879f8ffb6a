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
            if (auto block = cutter.flush()) out.push_back(*block);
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
        CutCase{"LengthTooShortForAFrame", {{{0xFF, 0x01, 0x02}}}, {{0xFF, 0x01, 0x02}}},
        CutCase{"LengthBeyondAnyFrameResyncs",  // a stray start byte in front of a frame
                {{{0xFF, 0xFF, 0x05, 0x90, 0x01, 0xFE}}},
                {{0xFF}, kInit}},
        CutCase{"NoEndByteWhereTheLengthSays",
                {{{0xFF, 0x05, 0x90, 0x01, 0x02, 0x03}}},
                {{0xFF, 0x05, 0x90, 0x01, 0x02, 0x03}}}),
    [](const auto& info) { return std::string(info.param.name); });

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

TEST(BlockCutter, EndlessNoiseStillComesOutInBoundedBlocks) {
    BlockCutter cutter;
    const Bytes noise(1000, 0x55);
    const auto blocks = cutter.feed(noise.data(), noise.size());
    ASSERT_FALSE(blocks.empty());
    for (const auto& block : blocks) EXPECT_LE(block.size(), BlockCutter::kMaxGarbageBlock);
}

}  // namespace
}  // namespace kestrel::protocol
