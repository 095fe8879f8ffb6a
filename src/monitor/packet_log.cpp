#include "monitor/packet_log.h"

#include <fmt/format.h>

#include <string_view>

namespace kestrel::monitor {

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

PacketLog::PacketLog(std::function<std::int64_t()> clockMs, std::size_t capacity)
    : clockMs_(std::move(clockMs)), origin_(clockMs_()), entries_(capacity) {}

void PacketLog::append(Direction direction, FrameWords words, std::vector<std::uint8_t> bytes) {
    entries_.push({clockMs_() - origin_, direction, words.kind, std::move(bytes), std::move(words.words)});
    if (onAppended) onAppended();
}

void PacketLog::portOpened(const std::string& name) {
    origin_ = clockMs_();  // times count from the port's opening
    append(Direction::Event, {EntryKind::Port, "port opened: " + name}, {});
}

void PacketLog::portClosed(const std::string& name) {
    append(Direction::Event, {EntryKind::Port, "port closed: " + name}, {});
}

void PacketLog::portRemoved(const std::string& name) {
    append(Direction::Event, {EntryKind::Port, "port removed: " + name}, {});
}

void PacketLog::frameSent(const std::vector<std::uint8_t>& frame, bool portOpen) {
    FrameWords words = describer_.sent(frame);
    if (!portOpen) words.words += " (no port open: not sent)";
    append(Direction::Sent, std::move(words), frame);
}

void PacketLog::blockReceived(const app::ReceivedBlock& block) {
    append(Direction::Received, describer_.received(block.bytes, block.wholeFrame, block.readItem, block.handled),
           block.bytes);
}

void PacketLog::noiseDropped(std::size_t bytes) {
    append(Direction::Received, {EntryKind::Noise, fmt::format("dropped {} bytes of noise", bytes)}, {});
}

std::string entryAsText(const PacketLogEntry& entry) {
    return fmt::format("{:>9} ms  {}  {:<7}  {}  {}", entry.ms, directionName(entry.direction), kindName(entry.kind),
                       hexBytes(entry.bytes), entry.words);
}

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
    return fmt::format("{},{},{},{},{}", entry.ms, directionName(entry.direction), kindName(entry.kind),
                       csvField(hexBytes(entry.bytes)), csvField(entry.words));
}

}  // namespace kestrel::monitor
