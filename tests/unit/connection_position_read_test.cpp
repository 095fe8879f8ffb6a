// The position read that follows a connection's read chain: once, after item 20,
// only for a chain that a one-servo detection started.

#include <gtest/gtest.h>

#include "app/connection_position_read.h"
#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

const Bytes kPositionRead = {0xFF, 0x04, 0x97, 0xFE};

Bytes readReply(std::uint8_t item, std::uint8_t low) { return {0xFF, 0x07, 0x91, item, 0x00, low, 0xFE}; }

class ConnectionPositionRead : public LinkFixture {
protected:
    // Answers the reads of `first` to 20 as the servo would, one block each.
    void answerReads(std::uint8_t first) {
        for (std::uint8_t item = first; item <= 20; ++item) receive(readReply(item, 1));
    }
    std::size_t positionReads() {
        std::size_t count = 0;
        for (const auto& frame : takeFrames()) count += frame == kPositionRead;
        return count;
    }
};

struct ChainCase {
    const char* name;
    Bytes detection;       // empty: no detection before the chain
    std::uint8_t first;    // the chain's first item
    std::size_t expected;  // position reads after the chain
};

TEST_F(ConnectionPositionRead, FollowsOnlyAConnectionsChain) {
    const ChainCase cases[] = {
        {"one servo found, whole chain", {0xFF, 0x05, 0x90, 0x01, 0xFE}, 1, 1},
        {"no detection: the read label's chain", {}, 1, 0},
        {"two servos: no chain of a connection", {0xFF, 0x05, 0x90, 0x02, 0xFE}, 1, 0},
        {"a status read (16 to 20) alone", {}, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (!c.detection.empty()) receive(c.detection);
        state::ToolbarFlag = "";  // the editor's tick takes up the detection's word
        answerReads(c.first);
        EXPECT_EQ(positionReads(), c.expected);
        // A second chain (a click on "read") does not read the position again.
        answerReads(1);
        EXPECT_EQ(positionReads(), 0u);
        TearDown();
    }
}

TEST_F(ConnectionPositionRead, WaitsUntilTheEditorHasTakenTheStateWord) {
    receive({0xFF, 0x05, 0x90, 0x01, 0xFE});
    answerReads(1);
    ASSERT_EQ(state::ToolbarFlag, "MotorInitOK");
    EXPECT_EQ(positionReads(), 0u) << "the position reply would overwrite MotorInitOK";
    EXPECT_TRUE(app::connectionPositionRead().chainRunning());
    fakes.timers->advance(0.05);
    EXPECT_EQ(positionReads(), 0u);
    state::ToolbarFlag = "";
    fakes.timers->advance(0.01);
    EXPECT_EQ(positionReads(), 1u);
    EXPECT_FALSE(app::connectionPositionRead().chainRunning());
}

TEST_F(ConnectionPositionRead, APortThatGoesAwayForgetsTheChain) {
    receive({0xFF, 0x05, 0x90, 0x01, 0xFE});
    state::ToolbarFlag = "";
    for (std::uint8_t item = 1; item <= 10; ++item) receive(readReply(item, 1));
    app::appdelegate->serialPortWasClosed(*port);
    for (std::uint8_t item = 11; item <= 20; ++item) receive(readReply(item, 1));
    EXPECT_EQ(positionReads(), 0u);
}

TEST_F(ConnectionPositionRead, ABrokenReplyInsideTheChainStillEndsWithOneRead) {
    receive({0xFF, 0x05, 0x90, 0x01, 0xFE});
    state::ToolbarFlag = "";
    for (std::uint8_t item = 1; item <= 5; ++item) receive(readReply(item, 1));
    receive({0xFF, 0x07, 0x91});  // broken: the chain starts again at item 1
    answerReads(1);
    EXPECT_EQ(positionReads(), 1u);
}

}  // namespace
}  // namespace kestrel::testing
