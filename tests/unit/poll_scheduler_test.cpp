// The live monitor's polls: when one may go (one table of line states), and the
// poller on a link with the simulator's MCU: what a poll sends, the sample it
// makes, the waits and the time-out.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "monitor/poll_scheduler.h"
#include "monitor/poller.h"
#include "protocol/live_sample.h"
#include "support/mcu_on_the_link.h"

namespace kestrel::testing {
namespace {

using monitor::LineConditions;
using monitor::PollDecision;

// The expected pair is missed, then send. A poll goes only on a free line with a servo found.
// Missed depends on the time-out alone: a timed-out poll is counted even when a drag or a lost
// servo keeps the next one from going.
TEST(PollScheduler, WhenAPollGoes) {
    const LineConditions idle{.servoFound = true};
    struct Case {
        const char* name;
        LineConditions line;
        PollDecision expected;
    };
    // Starts from the idle line and applies one change, so a row that refuses a poll does so
    // because of the condition it names.
    auto with = [&](auto change) {
        LineConditions line = idle;
        change(line);
        return line;
    };
    const Case cases[] = {
        {"idle line, servo found", idle, {false, true}},
        {"no servo", with([](auto& l) { l.servoFound = false; }), {false, false}},
        {"connection's read chain", with([](auto& l) { l.chainRunning = true; }), {false, false}},
        {"write burst", with([](auto& l) { l.burstRunning = true; }), {false, false}},
        {"dial dragged", with([](auto& l) { l.dragging = true; }), {false, false}},
        {"position typed", with([](auto& l) { l.typingPosition = true; }), {false, false}},
        {"alert open", with([](auto& l) { l.alertOpen = true; }), {false, false}},
        {"confirmation open", with([](auto& l) { l.confirmationOpen = true; }), {false, false}},
        {"a user command goes first", with([](auto& l) { l.userCommandPending = true; }), {false, false}},
        {"a check-up holds the line", with([](auto& l) { l.lineHeld = true; }), {false, false}},
        {"poll outstanding", with([](auto& l) { l.pollOutstanding = true; }), {false, false}},
        {"poll timed out: missed, next goes", with([](auto& l) { l.pollOutstanding = l.pollTimedOut = true; }),
         {true, true}},
        {"timed out while dragging: missed, none goes",
         with([](auto& l) { l.pollOutstanding = l.pollTimedOut = l.dragging = true; }), {true, false}},
        {"timed out, servo gone", with([](auto& l) { l.pollOutstanding = l.pollTimedOut = true; l.servoFound = false; }),
         {true, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(monitor::decidePoll(c.line), c.expected) << c.name;
}

// A plain split at commas, without any handling of quotes. It suits these rows of bare numbers and
// names; an empty last field would be lost, as getline yields nothing after a final comma.
std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    return fields;
}

// The exported row read as a spreadsheet reads it: each value under its header.
TEST(SampleCsv, EachValueStandsUnderItsOwnHeader) {
    // The values all differ, so two columns that changed places would show up as a mismatch.
    const monitor::Sample sample{.seconds = 1.25, .position = 512, .load = 40, .temperature = 31, .voltage = 74,
                                 .error = 33, .detail = 4};
    const auto names = csvFields(protocol::liveSampleCsvHeader());
    const auto values = csvFields(protocol::liveSampleAsCsv(sample));
    // Stops the test here on a mismatch, because the loop below uses an index into names for
    // values as well.
    ASSERT_EQ(names.size(), values.size());
    // Keyed by header, the row can be compared without fixing the order of the columns; what
    // counts is that a value and its name share a position.
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < names.size(); ++i) row[names[i]] = values[i];
    EXPECT_EQ(row, (std::map<std::string, std::string>{{"time_s", "1.250"},
                                                       {"position", "512"},
                                                       {"load", "40"},
                                                       {"temperature", "31"},
                                                       {"voltage", "74"},
                                                       {"error", "33"},
                                                       {"detail", "4"}}));
}

// Runs a Poller against the simulated MCU, with time and line state in the test's hands. The
// poller learns of frames and replies as a link observer, so it is added once the link is up and
// removed before the link is taken down.
class PollerOnTheLink : public McuOnTheLink {
protected:
    void SetUp() override {
        McuOnTheLink::SetUp();
        app::addLinkObserver(&poller);
    }
    void TearDown() override {
        app::removeLinkObserver(&poller);
        McuOnTheLink::TearDown();
    }

    // The clock in seconds. The poller reads it and the conditions below through functions, so a
    // test changes either one between ticks and the next tick sees it.
    double now = 100;
    LineConditions outside{.servoFound = true};
    monitor::Poller poller{[this] { return now; }, [this] { return outside; }};
};

// One tick starts a whole round: the reply to each item brings the read of the next, 16 to 20, and
// the position read follows the last. Only when the position has come in is there a sample and an
// answered poll, so six frames make one sample.
TEST_F(PollerOnTheLink, APollReadsItems16To20ThenThePositionAndMakesASample) {
    ASSERT_TRUE(poller.tick().send);
    deliverReplies();
    std::vector<Bytes> expected;
    for (std::uint8_t item = 16; item <= 20; ++item) expected.push_back({0xFF, 0x05, 0x91, item, 0xFE});
    expected.push_back({0xFF, 0x04, 0x97, 0xFE});
    EXPECT_EQ(takeFrames(), expected);
    ASSERT_EQ(poller.samples().size(), 1u);
    const auto& sample = poller.samples().back();
    EXPECT_EQ(sample.position, 512);
    EXPECT_EQ(std::to_string(sample.voltage), text("PresentVolt_value")) << "the editor's fields update too";
    EXPECT_EQ(std::to_string(sample.temperature), text("PresentTemp_value"));
    EXPECT_EQ(poller.pollsAnswered(), 1u);
}

// The position read shares the state word with menu commands, so sending it now would overwrite a
// request that the editor hasn't seen. The poll stays open instead: ticks send nothing while the
// word is set, and the first tick after it empties sends the position read alone, without
// repeating items 16 to 20.
TEST_F(PollerOnTheLink, APositionReadWaitsWhileARequestIsInTheStateWord) {
    ASSERT_TRUE(poller.tick().send);
    state::ToolbarFlag = "RebootServo";  // a menu command, not yet taken up by the editor
    deliverReplies();
    EXPECT_EQ(takeFrames().size(), 5u) << "items 16 to 20; the position read waits";
    EXPECT_EQ(state::ToolbarFlag, "RebootServo");
    poller.tick();
    EXPECT_TRUE(takeFrames().empty());
    state::ToolbarFlag = "";
    poller.tick();
    EXPECT_EQ(takeFrames(), (std::vector<Bytes>{{0xFF, 0x04, 0x97, 0xFE}}));
}

TEST_F(PollerOnTheLink, WaitsForTheUserAndForItsOwnAnswer) {
    protocol::FunctionCMD->SetServoPosition(300);  // the user's command
    EXPECT_FALSE(poller.tick().send) << "the user's command goes first";
    // Twice the settle time puts the clock well past the wait that follows a user's command.
    now += 2 * monitor::Poller::kUserCommandSettle;
    deliverReplies();
    takeFrames();
    // From here the simulated MCU stays silent, so the next poll remains outstanding until it
    // times out.
    answering = false;
    EXPECT_TRUE(poller.tick().send);
    now += 0.1;
    EXPECT_FALSE(poller.tick().send) << "one poll at a time";
    // Together with the 0.1 above this passes the time-out. The late tick does two things at once:
    // it counts the old poll as missed and sends a new one.
    now += monitor::Poller::kPollTimeout;
    const PollDecision late = poller.tick();
    EXPECT_TRUE(late.missed);
    EXPECT_TRUE(late.send);
    EXPECT_EQ(poller.pollsMissed(), 1u);
}

// Follows a connection through its stages and expects no poll until the last is over: the chain of
// items 1 to 20, the position read that a timer sends, and the editor taking up the position.
// Setting the state word to empty plays the editor's part, as no editor runs here.
TEST_F(PollerOnTheLink, NoPollDuringAConnectionsChainOrTheBurst) {
    protocol::FunctionCMD->Init_Servo();
    // Drops the simulator's own answers so that the detection reply given by hand on the next line
    // is the one that counts.
    replies.clear();
    receive({0xFF, 0x05, 0x90, 0x01, 0xFE});  // sends the read of item 1
    state::ToolbarFlag = "";
    now += 1;  // long past the user-command settle time
    EXPECT_FALSE(poller.tick().send) << "the connection's chain is running";
    deliverReplies();                   // items 1..20
    EXPECT_FALSE(poller.tick().send) << "the position read is still to come";
    // The position read after the chain waits on a timer, which moves only when the test advances
    // it.
    fakes.timers->advance(0.01);
    deliverReplies();
    now += 1;
    EXPECT_FALSE(poller.tick().send) << "the editor has yet to take up the position";
    state::ToolbarFlag = "";
    EXPECT_TRUE(poller.tick().send);
    deliverReplies();
    state::ToolbarFlag = "";
    takeFrames();

    // A write of item 1 marks the start of a burst and the acknowledgement of item 15 its end. The
    // clock is moved on by a second first, so that the settle time can't be what holds the poll
    // back.
    protocol::FunctionCMD->WriteMotorParameter(1);  // the burst's first write
    now += 1;
    EXPECT_FALSE(poller.tick().send) << "the burst's acknowledgements are still to come";
    for (int item = 2; item <= 15; ++item) protocol::FunctionCMD->WriteMotorParameter(item);
    deliverReplies();  // the acknowledgement of item 15 ends the burst
    now += 1;
    EXPECT_TRUE(poller.tick().send);
}

TEST_F(PollerOnTheLink, NoPollInsideAReadChainOnASlowLine) {
    // The Read label's chain, on a line slower than the user-command settle time: only
    // the chain itself holds the polls off, up to its last item, 20.
    protocol::FunctionCMD->ReadMotorParameter(1);
    int inside = 0;
    // The function runs after each reply. Twenty items give twenty calls; the last one finds no
    // reply waiting and returns early, which leaves 19 inside the chain. Since each call moves the
    // clock past the settle time, a poller that relied on that time alone would send here.
    deliverReplies([&] {
        now += 2 * monitor::Poller::kUserCommandSettle;
        if (replies.empty()) return;  // the chain's last reply is in
        ++inside;
        EXPECT_FALSE(poller.tick().send) << "a poll inside the chain, after " << inside << " replies";
    });
    EXPECT_EQ(inside, 19);
    EXPECT_TRUE(poller.tick().send) << "the chain is over";
}

// Between polls the window's timer sleeps until tick() has something to decide.
TEST_F(PollerOnTheLink, SaysWhenTickHasSomethingToDecideAgain) {
    // The shortest wait between ticks, used when something may change at any moment.
    constexpr double kBeat = 0.01;
    poller.setPeriod(0.05);
    ASSERT_TRUE(poller.tick().send);
    now += 0.01;
    EXPECT_NEAR(poller.secondsUntilNextTick(kBeat), monitor::Poller::kPollTimeout - 0.01, 1e-9)
        << "a poll under way: its replies carry it on, else its time-out";
    deliverReplies();
    ASSERT_EQ(poller.pollsAnswered(), 1u);
    // The first poll went at 100 with a period of 0.05, so the next is due at 100.05. The clock
    // stands at 100.01, which leaves 0.04.
    EXPECT_NEAR(poller.secondsUntilNextTick(kBeat), 0.04, 1e-9) << "answered: the next poll's due time";

    now += 0.05;
    // Two kinds of wait once a poll is due. A free line or a settling user command needs another
    // look after one beat; a missing servo, an alert, a drag or a held line waits a full period,
    // which saves waking up for nothing.
    struct Hold {
        const char* name;
        std::function<void(LineConditions&)> set;
        double expected;
    };
    const Hold holds[] = {
        {"due, line free (a tick due now sends)", [](LineConditions&) {}, kBeat},
        {"due, a user's command settling", [](LineConditions& l) { l.userCommandPending = true; }, kBeat},
        {"due, no servo", [](LineConditions& l) { l.servoFound = false; }, 0.05},
        {"due, an alert open", [](LineConditions& l) { l.alertOpen = true; }, 0.05},
        {"due, the dial dragged", [](LineConditions& l) { l.dragging = true; }, 0.05},
        {"due, a check-up holds the line", [](LineConditions& l) { l.lineHeld = true; }, 0.05},
    };
    for (const auto& hold : holds) {
        // Back to a free line before each case, or the holds would pile up from row to row.
        outside = {.servoFound = true};
        hold.set(outside);
        EXPECT_NEAR(poller.secondsUntilNextTick(kBeat), hold.expected, 1e-9) << hold.name;
    }
}

}  // namespace
}  // namespace kestrel::testing
