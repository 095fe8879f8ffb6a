// The log's repeat limit: lines of one kind that come faster than a few a second are
// counted instead of written, one line says how many once their second is over, and
// the lines a left-out line leads to go with it.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/fakes/fakes.h"
#include "platform/text_format.h"

namespace kestrel::platform {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Runs the per-kind limit on repeated log lines against a fake log whose clock moves only when a
// test advances it. Lines go in through logRepeated(), and the tests compare what reaches `lines`.
// A count of left-out lines comes out with the next line of its kind or at a flush() once its
// second is over, while finish() writes it without waiting.
class RepeatLimit : public ::testing::Test {
protected:
    // Logs `count` lines of `kind`, `apart` from each other.
    void logLines(const char* kind, int count, LogRepeats::Clock::duration apart = 0s) {
        for (int i = 0; i < count; ++i) {
            // Time moves between lines only, so `count` lines span count - 1 gaps.
            if (i > 0) fakes.log->advance(apart);
            logRepeated(kind, LogDetail::Frame, "{} {}", kind, i);
        }
    }
    Lines& lines() { return fakes.log->lines; }

    fakes::FakeServices fakes;
};

TEST_F(RepeatLimit, LinesThatComeAtTheirUsualPaceAreAllWritten) {
    struct Case {
        const char* name;
        int count;
        LogRepeats::Clock::duration apart;
    };
    // All three stay at the limit or below it. At 200 ms, lines fall at 0, 200, 400, 600 and 800
    // ms, and the one at 1000 ms belongs to the next second.
    const Case cases[] = {
        {"a few at once", 5, 0s},
        {"one a second", 100, 1s},
        {"five a second", 100, 200ms},
    };
    for (const auto& c : cases) {
        lines().clear();
        // Puts the previous case's second well in the past, so its lines don't count against this
        // case.
        fakes.log->advance(1h);
        logLines("kind", c.count, c.apart);
        fakes.log->advance(1h);
        fakes.log->flush();
        EXPECT_EQ(lines().size(), static_cast<std::size_t>(c.count)) << c.name << ": nothing left out, no note";
    }
}

TEST_F(RepeatLimit, ABurstWritesAFewThenTheCountBeforeTheNextLineOfItsKind) {
    logLines("burst", 50, 10ms);  // 0.49 s
    EXPECT_EQ(lines(), (Lines{"burst 0", "burst 1", "burst 2", "burst 3", "burst 4"}));
    fakes.log->flush();
    EXPECT_EQ(lines().size(), 5u) << "the second is not over: the count waits";
    // The second runs from the first line of the burst, logged at the clock's zero.
    EXPECT_EQ(fakes.log->repeats().nextNoteDue(), LogRepeats::Clock::time_point{} + 1s);

    fakes.log->advance(600ms);
    // Now at 1.09 s, so this line opens a new second and first brings out the old count, 50 - 5 =
    // 45, without a flush.
    logRepeated("burst", LogDetail::Frame, "burst again");
    EXPECT_EQ(lines(), (Lines{"burst 0", "burst 1", "burst 2", "burst 3", "burst 4",
                              "45 more \"burst\" lines left out, over 5 a second", "burst again"}));
    EXPECT_EQ(fakes.log->repeats().nextNoteDue(), std::nullopt) << "nothing left out in the new second yet";
}

TEST_F(RepeatLimit, TheCountIsWrittenAtTheFirstFlushAfterItsSecondAndOnlyOnce) {
    // 8 - 5 leaves 3 to report, while two "other" lines stay under their own limit and get no
    // note.
    logLines("burst", 8);
    logLines("other", 2);
    lines().clear();
    fakes.log->advance(1s);
    fakes.log->flush();
    fakes.log->flush();
    EXPECT_EQ(lines(), Lines{"3 more \"burst\" lines left out, over 5 a second"}) << "kinds are counted apart";
}

TEST_F(RepeatLimit, AtTheEndTheCountOfASecondNotOverYetIsWrittenToo) {
    logLines("burst", 7);
    lines().clear();
    fakes.log->finish();
    EXPECT_EQ(lines(), Lines{"2 more \"burst\" lines left out, over 5 a second"});
}

TEST_F(RepeatLimit, WhatALeftOutLineLedToIsLeftOutWithItButProblemsAreStillWritten) {
    for (int i = 0; i < 6; ++i) {
        // logRepeated() returns whether the line was written. It is false for the sixth "block"
        // alone, so only that round runs with its consequences left out.
        const LeftOutWith consequences("block", !logRepeated("block", LogDetail::Frame, "block {}", i));
        logLine(fmt::format("event {}", i));
        logLineAs(LogDetail::Byte, fmt::format("byte {}", i));
        logRepeated("nested", LogDetail::Frame, "nested {}", i);
        if (i == 5) logLineAs(LogDetail::Problem, "problem 5");
    }
    // Five full rounds of four lines, plus the problem from the sixth.
    ASSERT_EQ(lines().size(), 5u * 4 + 1);
    EXPECT_EQ(lines()[4 * 4], "block 4");
    EXPECT_EQ(lines().back(), "problem 5");
    lines().clear();
    logLine("after the scope");
    fakes.log->advance(1s);
    fakes.log->flush();
    // The 3 lines are event 5, byte 5 and nested 5. The nested one is counted here and gets no
    // note of its own.
    EXPECT_EQ(lines(), (Lines{"after the scope", "1 more \"block\" line left out, over 5 a second, and 3 lines they led to"}));
}

}  // namespace
}  // namespace kestrel::platform
