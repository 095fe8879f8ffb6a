#pragma once
// What a frame on the line means, in words, for the packet log: "read item 5 Max
// temperature", "reply item 5 = 80", "write item 3 = 1 ack", "detection: 1 servo",
// "error 2: Packet Length Error", "noise: 6 bytes". The words come from the item
// table and the MCU contract the decoder itself uses.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::monitor {

enum class EntryKind : std::uint8_t { Command, Reply, Error, Noise, Port };

struct FrameWords {
    EntryKind kind;
    std::string words;
};

// A frame the program wrote (its first L bytes).
FrameWords describeSent(const std::vector<std::uint8_t>& frame);

// A block the program received. `readItem`: the item the decoder took a read reply
// as (0 none, -1 dropped or no read reply); `handled`: replies were being taken;
// `ackValue`: for a write acknowledgement, the value last written to its item.
FrameWords describeReceived(const std::vector<std::uint8_t>& block, bool wholeFrame, int readItem, bool handled,
                            std::optional<int> ackValue = std::nullopt);

// Only the kind of such a block, without making its words (the packet log keeps the
// kind of every block and makes the words when a row is shown).
EntryKind receivedKind(const std::vector<std::uint8_t>& block, bool wholeFrame, int readItem);

// The value last written to each setting item, for the words of its acknowledgement.
class WrittenValues {
public:
    void noteSent(const std::vector<std::uint8_t>& frame);
    // For a write acknowledgement block, the value its item was last written with.
    std::optional<int> forAcknowledgement(const std::vector<std::uint8_t>& block) const;

private:
    std::array<std::optional<int>, 16> written_{};
};

// The caption of an item in the editor's language ("Max temperature").
std::string itemCaption(int item);

// "ff 05 91 05 fe".
std::string hexBytes(const std::vector<std::uint8_t>& bytes);

}  // namespace kestrel::monitor
