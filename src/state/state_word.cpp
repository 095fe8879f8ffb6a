/*
 * Stores the text of the state word and calls its watchers after a write of non-empty text, while
 * a handle ends its watch when it is destroyed.
 */
#include "state/state_word.h"

#include <algorithm>
#include <ostream>

namespace kestrel::state {

StateWord& StateWord::operator=(std::optional<std::string> text) {
    text_ = std::move(text);
    if (!text_ || text_->empty()) return *this;
    // By index: a watcher may start or end another watch.
    for (std::size_t i = 0; i < watchers_.size(); ++i) {
        // A copy, because a watch started or ended inside the call can move or erase the entry
        // whose function is running.
        const Watcher watcher = watchers_[i].second;
        watcher();
    }
    return *this;
}

StateWord::Watch StateWord::watch(Watcher watcher) {
    const std::uint64_t id = nextId_++;
    watchers_.emplace_back(id, std::move(watcher));
    return Watch(this, id);
}

void StateWord::unwatch(std::uint64_t id) {
    std::erase_if(watchers_, [id](const auto& entry) { return entry.first == id; });
}

StateWord::Watch& StateWord::Watch::operator=(Watch&& other) noexcept {
    if (this == &other) return *this;
    if (word_) word_->unwatch(id_);
    // Emptying the other handle leaves one owner of the id, so the other's destructor ends no
    // watch.
    word_ = std::exchange(other.word_, nullptr);
    id_ = other.id_;
    return *this;
}

StateWord::Watch::~Watch() {
    if (word_) word_->unwatch(id_);
}

std::ostream& operator<<(std::ostream& out, const StateWord& word) {
    if (!word.has_value()) return out << "(no value)";
    return out << '"' << *word << '"';
}

}  // namespace kestrel::state
