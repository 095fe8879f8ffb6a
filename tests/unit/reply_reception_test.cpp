// Reply reception: which blocks reach the decoder, which restart the read chain,
// what the receive monitor shows, and the one-byte not-connected notice.

#include <gtest/gtest.h>

#include <chrono>

#include "protocol/parameter_map.h"
#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

// Sends raw blocks through receive() and checks how they are sorted before any decoding. In these
// cases a block is decoded when it starts with 0xFF, ends with 0xFE and its second byte equals its
// size; one that starts with 0xFF but fails this restarts the read chain, and the rest are
// dropped, except a single zero byte, which clears and disables the fields. The table-driven test
// covers the sorting, the next one the cancelled state, and the last two the log lines of broken
// blocks and their limit per second. Sentinel texts set beforehand show whether something was
// written.
const Bytes kRestart = {0xFF, 0x05, 0x91, 0x01, 0xFE};
constexpr const char* kUntouched = "untouched";

// One row holds a block and all the traces it may leave; an empty frames list means that nothing
// may be sent.
struct BlockCase {
    const char* name;
    Bytes block;
    const char* monitor;         // nullptr: the receive monitor is left as it was
    bool decoded;                // the decoder ran (returnSTR replaced)
    std::vector<Bytes> frames;   // frames sent in answer
    bool fieldsCleared;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BlockCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class ReplyReception : public LinkFixture, public ::testing::WithParamInterface<BlockCase> {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        view("RXcmd").setText("before");
        state::returnSTR = kUntouched;
        // Two fields that the notice empties and one that keeps its text, all filled so that
        // clearing shows.
        for (const char* key : {"sID_value", "CalibrationAngle_value", "PresentLoad_value"}) view(key).setText("7");
    }
};

TEST_P(ReplyReception, HandlesTheBlock) {
    const auto& c = GetParam();
    receive(c.block);

    EXPECT_EQ(text("RXcmd"), c.monitor ? c.monitor : "before");
    // Any change counts as decoded, including a reset to no value, since an empty optional also
    // differs from the sentinel.
    EXPECT_EQ(state::returnSTR != kUntouched, c.decoded);
    EXPECT_EQ(takeFrames(), c.frames);
    EXPECT_EQ(text("sID_value").empty(), c.fieldsCleared);
    EXPECT_EQ(text("CalibrationAngle_value").empty(), c.fieldsCleared);
    EXPECT_EQ(view("sID_value").isEnabled(), !c.fieldsCleared);
    EXPECT_EQ(text("PresentLoad_value"), "7") << "status fields keep their texts";
    for (const char* key : protocol::kStatusFieldKeys) {
        EXPECT_EQ(view(key).isEnabled(), !c.fieldsCleared) << key << ": a live value without its servo looks stale";
    }
}

// The monitor text lists all bytes in decimal and then all again as two hex digits: 0x90 appears
// as 144 and later as 90, and 0x0A as 10 and 0a. "WrongLengthByte" claims 6 bytes but has 5, and
// "TwoFramesInOneBlock" claims 5 but has 10, so two good frames in one block are not split but
// answered with a restart.
const BlockCase kBlocks[] = {
    {"DetectionReply", {0xFF, 0x05, 0x90, 0x01, 0xFE}, "RX: 255 5 144 1 254 ff 05 90 01 fe", true, {kRestart}, false},
    {"ShortestFrame", {0xFF, 0x03, 0xFE}, "RX: 255 3 254 ff 03 fe", true, {}, false},
    {"ByteTenIsZeroA", {0xFF, 0x05, 0xF9, 0x0A, 0xFE}, "RX: 255 5 249 10 254 ff 05 f9 0a fe", true, {}, false},
    {"NoEndByte", {0xFF, 0x05, 0x90, 0x01}, nullptr, false, {kRestart}, false},
    {"WrongLengthByte", {0xFF, 0x06, 0x90, 0x01, 0xFE}, nullptr, false, {kRestart}, false},
    {"TwoFramesInOneBlock", {0xFF, 0x05, 0x90, 0x01, 0xFE, 0xFF, 0x05, 0x90, 0x01, 0xFE}, nullptr, false, {kRestart}, false},
    {"StartAndEndOnly", {0xFF, 0xFE}, nullptr, false, {kRestart}, false},
    {"LoneStartByte", {0xFF}, nullptr, false, {kRestart}, false},
    {"NoStartByte", {0x05, 0x90, 0x01, 0xFE}, nullptr, false, {}, false},
    {"LoneEndByte", {0xFE}, nullptr, false, {}, false},
    {"NotConnectedNotice", {0x00}, nullptr, false, {}, true},
    {"TwoZeroBytes", {0x00, 0x00}, nullptr, false, {}, false},
    {"EmptyBlock", {}, nullptr, false, {}, false},
};

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Blocks, ReplyReception, ::testing::ValuesIn(kBlocks),
                         [](const auto& info) { return std::string(info.param.name); });

using ReceptionWhileCancelled = LinkFixture;

TEST_F(ReceptionWhileCancelled, FramesAreIgnoredButTheNotConnectedNoticeStillClearsTheFields) {
    // Both "disconnect" and no value at all count as cancelled.
    for (const state::OptionalText& flag : {state::OptionalText("disconnect"), state::OptionalText()}) {
        state::CancelConnectFlag = flag;
        view("RXcmd").setText("before");
        view("sID_value").setText("5");
        state::returnSTR = kUntouched;

        receive({0xFF, 0x05, 0x90, 0x01, 0xFE});
        // A broken frame would normally restart the read chain; while cancelled it must not send
        // anything either.
        receive({0xFF, 0x05, 0x90});
        EXPECT_EQ(text("RXcmd"), "before");
        EXPECT_EQ(state::returnSTR, kUntouched);
        EXPECT_TRUE(takeFrames().empty());
        EXPECT_EQ(text("sID_value"), "5");

        // The notice empties the fields and changes no flag.
        state::ToolbarFlag = "";
        state::CanUseKestrel = "true";
        state::limitFlag = "";
        receive({0x00});
        EXPECT_EQ(text("sID_value"), "");
        EXPECT_FALSE(view("sID_value").isEnabled());
        EXPECT_EQ(text("ConnectStatus"), "Not_connect");
        EXPECT_EQ(state::ToolbarFlag, "");
        EXPECT_EQ(state::CanUseKestrel, "true");
        EXPECT_EQ(state::limitFlag, "");
        EXPECT_EQ(state::CancelConnectFlag, flag);
    }
}

using BrokenFrameLog = LinkFixture;

// The lines of the read that a broken block starts again: one per byte of its frame.
const std::vector<std::string> kRestartLines = {"ff", "5", "91", "1", "fe"};

// The leading 0xFF makes the block count as a broken frame rather than as dropped noise, and since
// the last byte is not 0xFE it is never decoded. The size must be at least 1, because the first
// byte is overwritten.
Bytes noiseBlock(std::size_t size) {
    Bytes noise(size, 0x55);
    noise[0] = 0xFF;
    return noise;
}

TEST_F(BrokenFrameLog, EachBlockIsOneLineOfItsBytesInHexCutAfter64) {
    struct Case {
        Bytes block;
        std::string line;
    };
    std::string sixtyFour = "ff";
    // With "ff" in front this makes 64 bytes. A block of exactly 64 is shown whole, while 4096
    // bytes leave 4096 - 64 = 4032 to be counted.
    for (int i = 1; i < 64; ++i) sixtyFour += " 55";
    const Case cases[] = {
        {{0xFF, 0x05, 0x90}, "ContentArray=ff 05 90"},
        {{0xFF, 0x05, 0x90, 0x01, 0xFE, 0xFF, 0x05, 0x90, 0x01, 0xFE}, "ContentArray=ff 05 90 01 fe ff 05 90 01 fe"},
        {noiseBlock(64), "ContentArray=" + sixtyFour},
        {noiseBlock(4096), "ContentArray=" + sixtyFour + " … and 4032 more bytes"},
    };
    for (const auto& c : cases) {
        fakes.log->lines.clear();
        // Each case gets a second of its own, so the limit on such lines does not come into play.
        fakes.log->advance(std::chrono::seconds(1));
        receive(c.block);
        std::vector<std::string> expected{c.line};
        expected.insert(expected.end(), kRestartLines.begin(), kRestartLines.end());
        EXPECT_EQ(fakes.log->lines, expected) << c.line;
        EXPECT_EQ(takeFrames(), std::vector<Bytes>{kRestart});
    }
}

// A noisy line breaks thousands of blocks a second. Each still starts the read chain
// again, but the log writes a few of them a second and then says how many it left
// out, with the lines of the reads they started.
TEST_F(BrokenFrameLog, AFloodOfBrokenBlocksLogsAFewASecondAndThenHowManyWereLeftOut) {
    constexpr std::size_t kBlocks = 1000;
    for (std::size_t i = 0; i < kBlocks; ++i) receive(noiseBlock(4096));
    EXPECT_EQ(takeFrames().size(), kBlocks) << "every block still starts the chain again";

    std::size_t bytes = 0;
    for (const auto& line : fakes.log->lines) bytes += line.size() + 1;
    // Five blocks are logged, each with one line of its own and the five lines of its restart: 5 *
    // 6 = 30. With the cut after 64 bytes that is about 1200 bytes, well under the bound below.
    EXPECT_EQ(fakes.log->lines.size(), 5 * (1 + kRestartLines.size()));
    EXPECT_LT(bytes, 2000u);

    fakes.log->lines.clear();
    fakes.log->advance(std::chrono::seconds(1));
    fakes.log->flush();
    // 1000 - 5 = 995 blocks were held back, and with each of them five restart lines: 995 * 5 =
    // 4975.
    EXPECT_EQ(fakes.log->lines, std::vector<std::string>{"995 more \"ContentArray\" lines left out, over 5 a second, "
                                                         "and 4975 lines they led to"});

    fakes.log->lines.clear();
    receive({0xFF, 0x05, 0x90});
    EXPECT_EQ(fakes.log->lines.front(), "ContentArray=ff 05 90") << "a new second logs again";
}

}  // namespace
}  // namespace kestrel::testing
