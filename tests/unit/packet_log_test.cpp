// The packet log: the words for every kind of frame, the bounded ring, and the log
// fed by the real controller as frames go out and blocks come in.

#include <gtest/gtest.h>

#include "app/link_observer.h"
#include "monitor/bounded_ring.h"
#include "monitor/frame_words.h"
#include "monitor/packet_log.h"
#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

using monitor::EntryKind;

// Each row gives a frame as bytes and the words expected for it. The second byte counts the whole
// frame, so 0x07 heads a frame of seven bytes. Written values are two bytes, high byte first: 0x01
// 0x2C is 1 * 256 + 44 = 300. Item 15 is signed over both bytes, so 0xFF 0xFB reads as -5. An
// unlisted command or a cut-off frame still gets words and the kind Command, so nothing sent goes
// missing from the log.
TEST(FrameWords, SentFrames) {
    struct Case {
        Bytes frame;
        const char* words;
    };
    const Case cases[] = {
        {{0xFF, 0x04, 0x90, 0xFE}, "detect servos"},
        {{0xFF, 0x05, 0x91, 0x05, 0xFE}, "read item 5 max_tempertaure"},
        {{0xFF, 0x07, 0x92, 0x08, 0x01, 0x2C, 0xFE}, "write item 8 = 300"},
        {{0xFF, 0x07, 0x92, 0x0F, 0xFF, 0xFB, 0xFE}, "write item 15 = -5"},
        {{0xFF, 0x04, 0x93, 0xFE}, "release torque"},
        {{0xFF, 0x04, 0x94, 0xFE}, "reboot"},
        {{0xFF, 0x04, 0x95, 0xFE}, "factory reset"},
        {{0xFF, 0x06, 0x96, 0x03, 0xFF, 0xFE}, "set position 1023"},
        {{0xFF, 0x04, 0x97, 0xFE}, "read position"},
        {{0xFF, 0x05, 0xF9, 0x02, 0xFE}, "error message 2"},
        {{0xFF, 0x04, 0x42, 0xFE}, "command 0x42"},
        {{0xFF, 0x05}, "frame too short"},
    };
    platform::fakes::FakeServices fakes;  // the strings table: a caption is its key
    for (const auto& c : cases) {
        const auto words = monitor::describeSent(c.frame);
        // The hex of the frame goes into the failure message, since the loop would otherwise not
        // say which row failed.
        EXPECT_EQ(words.words, c.words) << monitor::hexBytes(c.frame);
        EXPECT_EQ(words.kind, EntryKind::Command);
    }
}

// The words depend on more than the block. With readItem -1 a read reply is marked as dropped,
// with 17 an unknown item byte 40 is taken as item 17, and with 0 the same bytes match no item and
// become an Error. A reply to item 15 carries its sign in the low byte alone: 0x00 0xFB is 251 -
// 256 = -5, unlike the sent form 0xFF 0xFB. A block that isn't whole is a broken frame if it
// starts with 0xFF and noise otherwise, except the single byte 0x00, which means no servo on the
// bus.
TEST(FrameWords, ReceivedBlocks) {
    struct Case {
        Bytes block;
        bool whole;
        int readItem;
        bool handled;
        EntryKind kind;
        const char* words;
    };
    const Case cases[] = {
        {{0xFF, 0x05, 0x90, 0x01, 0xFE}, true, -1, true, EntryKind::Reply, "detection: 1 servo"},
        {{0xFF, 0x05, 0x90, 0x00, 0xFE}, true, -1, true, EntryKind::Reply, "detection: no servo"},
        {{0xFF, 0x05, 0x90, 0x02, 0xFE}, true, -1, true, EntryKind::Reply, "detection: 2 or more servos"},
        {{0xFF, 0x07, 0x91, 0x05, 0x00, 0x50, 0xFE}, true, 5, true, EntryKind::Reply, "reply item 5 = 80"},
        {{0xFF, 0x07, 0x91, 0x08, 0x01, 0x2C, 0xFE}, true, 8, true, EntryKind::Reply, "reply item 8 = 300"},
        {{0xFF, 0x07, 0x91, 0x0F, 0x00, 0xFB, 0xFE}, true, 15, true, EntryKind::Reply, "reply item 15 = -5"},
        // Taken as the item the chain's marker names, as the decoder takes it.
        {{0xFF, 0x07, 0x91, 0x28, 0x00, 0x07, 0xFE}, true, 17, true, EntryKind::Reply, "reply item 17 = 7"},
        {{0xFF, 0x07, 0x91, 0x28, 0x00, 0x07, 0xFE}, true, 0, true, EntryKind::Error, "reply item 40 matches no item"},
        {{0xFF, 0x07, 0x91, 0x05, 0x00, 0x50, 0xFE}, true, -1, true, EntryKind::Reply,
         "reply item 5 = 80 (dropped: the dial is dragged)"},
        {{0xFF, 0x05, 0x92, 0x03, 0xFE}, true, -1, true, EntryKind::Reply, "write item 3 ack"},
        {{0xFF, 0x04, 0x94, 0xFE}, true, -1, true, EntryKind::Reply, "reboot done"},
        {{0xFF, 0x04, 0x96, 0xFE}, true, -1, true, EntryKind::Reply, "set position ack"},
        {{0xFF, 0x06, 0x97, 0x02, 0x00, 0xFE}, true, -1, true, EntryKind::Reply, "position 512"},
        {{0xFF, 0x05, 0xF9, 0x02, 0xFE}, true, -1, true, EntryKind::Error, "error 2: Packet Length Error"},
        {{0xFF, 0x05, 0xF9, 0x07, 0xFE}, true, -1, true, EntryKind::Error, "error 7: Unknow Error Message"},
        {{0xFF, 0x04, 0x93, 0xFE}, true, -1, true, EntryKind::Reply, "unknown reply 0x93"},
        {{0xFF, 0x05, 0x90, 0x01, 0xFE}, true, -1, false, EntryKind::Reply,
         "detection: 1 servo (ignored: connection cancelled)"},
        {{0xFF, 0x03, 0x90, 0xFE}, true, -1, true, EntryKind::Error, "reply 0x90 too short: 4 bytes"},
        {{0xFF, 0x07, 0x91, 0x01}, false, -1, true, EntryKind::Noise, "broken frame: 4 bytes, the read chain starts again"},
        {{1, 2, 3, 4, 5, 6}, false, -1, true, EntryKind::Noise, "noise: 6 bytes"},
        {{0x00}, false, -1, true, EntryKind::Error, "not connected: no servo on the bus"},
    };
    platform::fakes::FakeServices fakes;
    for (const auto& c : cases) {
        const auto words = monitor::describeReceived(c.block, c.whole, c.readItem, c.handled);
        EXPECT_EQ(words.words, c.words) << monitor::hexBytes(c.block);
        // The kind is checked apart from the words because similar blocks can differ in it: the
        // same item 40 reply is a Reply in one row and an Error in the next.
        EXPECT_EQ(words.kind, c.kind) << c.words;
    }
}

// An acknowledgement carries the item number but no value, so WrittenValues remembers what was
// sent and supplies it when the answer comes. Here 0x00 0x01 written to item 3 turns the plain
// "write item 3 ack" into "write item 3 = 1 ack". An item with no noted write gives nullopt rather
// than 0, which would read as a real value.
TEST(FrameWords, AnAcknowledgementNamesTheValueWritten) {
    platform::fakes::FakeServices fakes;
    monitor::WrittenValues written;
    written.noteSent({0xFF, 0x07, 0x92, 0x03, 0x00, 0x01, 0xFE});
    const Bytes ack = {0xFF, 0x05, 0x92, 0x03, 0xFE};
    EXPECT_EQ(monitor::describeReceived(ack, true, -1, true, written.forAcknowledgement(ack)).words,
              "write item 3 = 1 ack");
    EXPECT_EQ(written.forAcknowledgement({0xFF, 0x05, 0x92, 0x04, 0xFE}), std::nullopt);
}

// Index 0 is the oldest entry kept and back() the newest. Seven pushes into three places leave 5,
// 6 and 7, and the four that were pushed out are counted. clear() resets that count along with the
// entries, and the ring can be filled again afterwards.
TEST(BoundedRing, KeepsTheNewestAndCountsWhatItDropped) {
    monitor::BoundedRing<int> ring(3);
    for (int i = 1; i <= 7; ++i) ring.push(i);
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring[0], 5);
    EXPECT_EQ(ring[2], 7);
    EXPECT_EQ(ring.back(), 7);
    EXPECT_EQ(ring.dropped(), 4u);
    ring.clear();
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(ring.dropped(), 0u);
    ring.push(9);
    EXPECT_EQ(ring[0], 9);
}

// A comma or a quote puts the field in quotes, and inner quotes are doubled. A text that begins
// with = gets a leading apostrophe, so that a spreadsheet shows it as text instead of running it
// as a formula.
TEST(PacketLogCsv, FieldsAreQuotedAndFormulasDefused) {
    EXPECT_EQ(monitor::csvField("read item 5"), "read item 5");
    EXPECT_EQ(monitor::csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(monitor::csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(monitor::csvField("=cmd()"), "'=cmd()");
}

class PacketLogOnTheLink : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        // The observer is registered by address, so TearDown has to remove it while the log still
        // exists; members are destroyed only after TearDown has run.
        app::addLinkObserver(&log);
    }
    void TearDown() override {
        app::removeLinkObserver(&log);
        LinkFixture::TearDown();
    }
    // The clock in milliseconds, moved by hand. It stands before the log because members are
    // initialised in order of declaration, and the log's clock function reads it.
    std::int64_t now = 1000;
    // The bound of 4 is small enough for the test to push entries out with a few events.
    monitor::PacketLog log{[this] { return now; }, 4};
};

TEST_F(PacketLogOnTheLink, ListsFramesAndBlocksInOrderWithinItsBound) {
    log.portOpened("usb-test-if00");
    now += 5;
    protocol::FunctionCMD->ReadMotorParameter(5);  // "read item 5"
    now += 2;
    receive({0xFF, 0x07, 0x91, 0x05, 0x00, 0x50, 0xFE});  // taken in; the chain reads item 6
    // A reference to the live ring, not a copy: the checks after later events see the same ring
    // with its contents moved on.
    const auto& entries = log.entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].words(), "port opened: usb-test-if00");
    // Times count from the log's start: the clock went from 1000 to 1005, so the entry says 5.
    EXPECT_EQ(entries[1].ms, 5);
    EXPECT_EQ(entries[1].direction, monitor::Direction::Sent);
    EXPECT_EQ(entries[1].hex(), "ff 05 91 05 fe");
    // The reply comes before the read of item 6 that taking it in sends.
    EXPECT_EQ(entries[2].words(), "reply item 5 = 80");
    EXPECT_EQ(entries[2].ms, 7);
    EXPECT_EQ(entries[3].words(), "read item 6 min_voltage");

    receive(Bytes(100, 0x42));  // a long run of noise keeps its start and its size
    EXPECT_EQ(entries.back().words(), "noise: 100 bytes");
    EXPECT_NE(entries.back().hex().find("42 42 … (100 bytes)"), std::string::npos);
    // The fourth place was already taken, so the noise pushed out "port opened" and this entry
    // pushes out the read of item 5. That makes two dropped, and each remaining entry has moved
    // down by two: the reply is now entries[0] and the read of item 6 entries[1].
    log.noiseDropped(4096);
    EXPECT_EQ(entries.size(), 4u) << "bounded";
    EXPECT_EQ(entries.dropped(), 2u);
    EXPECT_EQ(entries.back().words(), "dropped 4096 bytes of noise");
    // The columns are time, direction, kind, hex bytes and words. The read of item 6 has the
    // reply's time, 7, because taking in the reply sent it at once.
    EXPECT_EQ(monitor::entryAsCsv(entries[1]), "7,TX,command,ff 05 91 06 fe,read item 6 min_voltage");
    EXPECT_EQ(entries[0].words(), "reply item 5 = 80");
}

}  // namespace
}  // namespace kestrel::testing
