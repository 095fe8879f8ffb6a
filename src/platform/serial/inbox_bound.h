#pragma once
// How much a main-thread inbox may hold. A line can deliver bytes faster than the main
// thread takes them (a noisy line, a wrong baud rate, a modal alert that stays open),
// so the inbox keeps at most a number of items and of bytes. When a new item would not
// fit, the inbox sheds: first the oldest items that may go first (line noise), then the
// new item itself if it may go at all (a whole frame); items that may never go (open,
// removal, error reports) are always taken in. Shedding is never silent: the inbox
// counts what it dropped and reports each episode once it has caught up again.

#include <cstddef>
#include <functional>
#include <limits>

namespace kestrel::platform::serial {

enum class Shedding {
    Never,  // always kept
    Last,   // dropped only when nothing that may go first is left
    First,  // dropped before anything else
};

// One run of shedding, from the first dropped item until the inbox was empty again.
struct DropEpisode {
    std::size_t items = 0;
    std::size_t bytes = 0;
};

template <typename Item>
struct InboxBound {
    std::size_t maxItems = std::numeric_limits<std::size_t>::max();
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max();
    // The bytes an item counts for, and whether and when it may be dropped. Called
    // with the inbox's lock held: they must not call back into the inbox.
    std::function<std::size_t(const Item&)> bytesOf = [](const Item&) { return std::size_t{0}; };
    std::function<Shedding(const Item&)> shedding = [](const Item&) { return Shedding::Never; };
    // Main thread, once per episode, when the inbox has caught up.
    std::function<void(const DropEpisode&)> episodeEnded;
};

}  // namespace kestrel::platform::serial
