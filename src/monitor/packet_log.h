#pragma once
// The packet log: every frame sent and every block received since start, with the
// time since the port opened, the bytes and their meaning in words, plus the port's
// events. Held in a bounded ring (the oldest entries dropped and counted), fed as a
// link observer.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/link_observer.h"
#include "monitor/bounded_ring.h"
#include "monitor/frame_words.h"

namespace kestrel::monitor {

enum class Direction : std::uint8_t { Sent, Received, Event };

enum class PortEvent : std::uint8_t { None, Opened, Closed, Removed, NoiseDropped };

// One entry, of a fixed size with nothing on the heap, so that a full log holds the
// memory it took when it was made. The words are made from it when shown.
struct PacketLogEntry {
    static constexpr std::size_t kBytesKept = 24;  // every frame; a long noise block's start
    static constexpr std::size_t kNameKept = 47;

    std::int64_t ms = 0;  // since the port opened (since start before that)
    Direction direction = Direction::Event;
    EntryKind kind = EntryKind::Port;
    PortEvent event = PortEvent::None;
    bool wholeFrame = false;
    bool handled = false;
    bool portOpen = false;
    bool hasAckValue = false;
    std::int8_t readItem = -1;
    std::int32_t ackValue = 0;
    std::uint32_t size = 0;  // bytes in the frame or block (or bytes dropped)
    std::array<std::uint8_t, kBytesKept> kept{};
    std::array<char, kNameKept + 1> name{};  // the port's, for its events

    // The bytes held (all of a frame; the first kBytesKept of a longer block).
    std::vector<std::uint8_t> bytes() const;
    std::string hex() const;  // with "… (N bytes)" when not all are held
    std::string words() const;
};

const char* directionName(Direction direction);  // "TX", "RX", "--"
const char* kindName(EntryKind kind);             // "command", "reply", "error", "noise", "port"

class PacketLog : public app::LinkObserver {
public:
    static constexpr std::size_t kDefaultCapacity = 100'000;

    // `clockMs`: a steady clock in milliseconds.
    explicit PacketLog(std::function<std::int64_t()> clockMs, std::size_t capacity = kDefaultCapacity);

    const BoundedRing<PacketLogEntry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }
    // Called after each entry is appended: the window showing the log follows it
    // only while entries come in. One watcher (the window's); an empty one ends the
    // watch.
    void setAppendWatcher(std::function<void()> watcher) { appendWatcher_ = std::move(watcher); }

    void portOpened(const std::string& name) override;
    void portClosed(const std::string& name) override;
    void portRemoved(const std::string& name) override;
    void frameSent(const std::vector<std::uint8_t>& frame, bool portOpen) override;
    void blockReceived(const app::ReceivedBlock& block) override;
    void noiseDropped(std::size_t bytes) override;

private:
    void append(PacketLogEntry entry);
    void appendEvent(PortEvent event, const std::string& name, std::size_t count = 0);

    std::function<std::int64_t()> clockMs_;
    std::int64_t origin_;
    BoundedRing<PacketLogEntry> entries_;
    WrittenValues written_;
    std::function<void()> appendWatcher_;
};

// One line per entry: "   1234 ms  TX  ff 05 91 05 fe  read item 5 Max temperature".
std::string entryAsText(const PacketLogEntry& entry);
// "time_ms,direction,kind,bytes,words" rows; texts quoted where they need it.
std::string csvHeader();
std::string entryAsCsv(const PacketLogEntry& entry);
// A CSV field, quoted when it holds a comma, a quote or a line break; a leading
// formula character is escaped so a spreadsheet shows the text, not its result.
std::string csvField(const std::string& text);

}  // namespace kestrel::monitor
