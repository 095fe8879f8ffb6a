/*
 * Turns what the link reports into log entries and renders them as text or CSV when asked. Each
 * observer call fills one fixed-size entry and passes it to append(), which stamps the time,
 * pushes it into the ring and calls the watcher. Wording is made later from the entry alone, so
 * whatever it needs must be stored on arrival. Sent frames are also noted in written_, which
 * blockReceived() consults for the value belonging to an acknowledgement.
 */
#include "monitor/packet_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

namespace kestrel::monitor {

// Event leaves the switch and shares the final return with values outside the enum, so there is a
// name for any input.
const char* directionName(Direction direction) {
    switch (direction) {
        case Direction::Sent: return "TX";
        case Direction::Received: return "RX";
        case Direction::Event: break;
    }
    return "--";
}

const char* kindName(EntryKind kind) {
    switch (kind) {
        case EntryKind::Command: return "command";
        case EntryKind::Reply: return "reply";
        case EntryKind::Error: return "error";
        case EntryKind::Noise: return "noise";
        case EntryKind::Port: break;
    }
    return "port";
}

// origin_ is read through the member, since the parameter has been moved from by then; this relies
// on clockMs_ being declared before origin_. An empty clock function would throw here.
PacketLog::PacketLog(std::function<std::int64_t()> clockMs, std::size_t capacity)
    : clockMs_(std::move(clockMs)), origin_(clockMs_()), entries_(capacity) {}

namespace {

// The size stays the true length even when the bytes are cut: a 40-byte block gives size 40 with
// its first 24 bytes kept.
PacketLogEntry withBytes(Direction direction, const std::vector<std::uint8_t>& bytes) {
    PacketLogEntry entry;
    entry.direction = direction;
    entry.size = static_cast<std::uint32_t>(bytes.size());
    const std::size_t kept = std::min(bytes.size(), PacketLogEntry::kBytesKept);
    std::copy_n(bytes.begin(), kept, entry.kept.begin());
    return entry;
}

}  // namespace

std::vector<std::uint8_t> PacketLogEntry::bytes() const {
    // For port events the size is a count of dropped bytes or zero, not a length of kept data.
    if (event != PortEvent::None) return {};
    return std::vector<std::uint8_t>(kept.begin(), kept.begin() + std::min<std::size_t>(size, kBytesKept));
}

std::string PacketLogEntry::hex() const {
    std::string text = hexBytes(bytes());
    if (event == PortEvent::None && size > kBytesKept) text += fmt::format(" … ({} bytes)", size);
    return text;
}

std::string PacketLogEntry::words() const {
    // The name ends at its first zero, which is there because appendEvent() fills at most
    // kNameKept of the kNameKept + 1 zeroed characters.
    const std::string port(name.data());
    switch (event) {
        case PortEvent::Opened: return "port opened: " + port;
        case PortEvent::Closed: return "port closed: " + port;
        case PortEvent::Removed: return "port removed: " + port;
        case PortEvent::NoiseDropped: return fmt::format("dropped {} bytes of noise", size);
        case PortEvent::None: break;
    }
    if (direction == Direction::Sent) {
        std::string words = describeSent(bytes()).words;
        if (!portOpen) words += " (no port open: not sent)";
        return words;
    }
    // A block longer than what is kept is noise or a broken frame: its words need
    // only its size and first byte.
    std::vector<std::uint8_t> block = bytes();
    // Zeros restore the true length: a 40-byte block becomes its 24 kept bytes and 16 zeros.
    block.resize(size, 0);
    return describeReceived(block, wholeFrame, readItem, handled,
                            hasAckValue ? std::optional<int>(ackValue) : std::nullopt).words;
}

void PacketLog::append(PacketLogEntry entry) {
    entry.ms = clockMs_() - origin_;
    entries_.push(entry);
    // Called after the push, so the watcher already finds the new entry in the ring.
    if (appendWatcher_) appendWatcher_();
}

void PacketLog::appendEvent(PortEvent event, const std::string& name, std::size_t count) {
    PacketLogEntry entry;
    entry.direction = event == PortEvent::NoiseDropped ? Direction::Received : Direction::Event;
    entry.kind = event == PortEvent::NoiseDropped ? EntryKind::Noise : EntryKind::Port;
    entry.event = event;
    // Capped, as a plain cast would wrap a huge count to a small one.
    entry.size = static_cast<std::uint32_t>(std::min<std::size_t>(count, UINT32_MAX));
    const std::size_t length = std::min(name.size(), PacketLogEntry::kNameKept);
    std::copy_n(name.begin(), length, entry.name.begin());
    append(entry);
}

void PacketLog::portOpened(const std::string& name) {
    // The whole log's memory once the line is there to fill it, not over the hours
    // it fills (nor at start, where it would hold the window back).
    entries_.reserveAll();
    // Set before the event is appended, so the opening itself stands at about 0 ms. Entries
    // already logged keep their old times, so times can step back at this point.
    origin_ = clockMs_();  // times count from the port's opening
    appendEvent(PortEvent::Opened, name);
}

void PacketLog::portClosed(const std::string& name) { appendEvent(PortEvent::Closed, name); }

void PacketLog::portRemoved(const std::string& name) { appendEvent(PortEvent::Removed, name); }

void PacketLog::frameSent(const std::vector<std::uint8_t>& frame, bool portOpen) {
    written_.noteSent(frame);
    PacketLogEntry entry = withBytes(Direction::Sent, frame);
    entry.kind = EntryKind::Command;  // every frame the program sends is a command
    entry.portOpen = portOpen;
    append(entry);
}

void PacketLog::blockReceived(const app::ReceivedBlock& block) {
    PacketLogEntry entry = withBytes(Direction::Received, block.bytes);
    entry.wholeFrame = block.wholeFrame;
    entry.handled = block.handled;
    entry.readItem = static_cast<std::int8_t>(block.readItem);
    // Looked up now and stored, because words() runs later and sees only the entry. The lookup is
    // made for broken blocks too, but its result is kept only for a whole frame.
    if (const auto ack = written_.forAcknowledgement(block.bytes); ack && block.wholeFrame) {
        entry.hasAckValue = true;
        entry.ackValue = *ack;
    }
    entry.kind = receivedKind(block.bytes, block.wholeFrame, block.readItem);
    append(entry);
}

void PacketLog::noiseDropped(std::size_t bytes) { appendEvent(PortEvent::NoiseDropped, "", bytes); }

std::string entryAsText(const PacketLogEntry& entry) {
    // Times are right-aligned to nine places and kinds padded to seven, the length of "command",
    // so that the columns line up.
    return fmt::format("{:>9} ms  {}  {:<7}  {}  {}", entry.ms, directionName(entry.direction), kindName(entry.kind),
                       entry.hex(), entry.words());
}

// The apostrophe goes in before the quoting, so it ends up inside the quotes: =a,"b" becomes
// "'=a,""b""". A text that merely starts with a minus gets one as well.
std::string csvField(const std::string& text) {
    const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
    const std::string field = formula ? "'" + text : text;
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string csvHeader() { return "time_ms,direction,kind,bytes,words"; }

std::string entryAsCsv(const PacketLogEntry& entry) {
    // The words can carry a port name, and with it commas or quotes, hence csvField().
    return fmt::format("{},{},{},{},{}", entry.ms, directionName(entry.direction), kindName(entry.kind),
                       csvField(entry.hex()), csvField(entry.words()));
}

}  // namespace kestrel::monitor
