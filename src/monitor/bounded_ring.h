#pragma once
// A first-in first-out store with a fixed capacity: once full, each new entry drops
// the oldest one and counts it. A monitor left running overnight keeps its memory
// flat. The storage is reserved once, so memory does not move after the first fill.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel::monitor {

template <typename T>
class BoundedRing {
public:
    explicit BoundedRing(std::size_t capacity) : capacity_(capacity ? capacity : 1) {}

    // Takes the whole ring's memory at once (and touches it), so that filling the
    // ring later does not grow the program; the entries held stay. For entries that
    // own no heap memory.
    void reserveAll() {
        const std::size_t held = items_.size();
        items_.resize(capacity_);  // made, so the pages are really there ...
        items_.resize(held);       // ... and gone again; the storage stays
    }

    void push(T value) {
        if (items_.size() < capacity_) {
            if (items_.capacity() < capacity_ && items_.size() == items_.capacity()) items_.reserve(capacity_);
            items_.push_back(std::move(value));
            return;
        }
        items_[start_] = std::move(value);
        start_ = (start_ + 1) % capacity_;
        ++dropped_;
    }

    // The entry at `index`, 0 the oldest still held.
    const T& operator[](std::size_t index) const { return items_[(start_ + index) % items_.size()]; }
    const T& back() const { return (*this)[items_.size() - 1]; }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::size_t capacity() const { return capacity_; }
    // Entries dropped to make room since the last clear.
    std::uint64_t dropped() const { return dropped_; }

    void clear() {
        items_.clear();
        start_ = 0;
        dropped_ = 0;
    }

private:
    std::size_t capacity_;
    std::vector<T> items_;
    std::size_t start_ = 0;  // index of the oldest entry once the ring is full
    std::uint64_t dropped_ = 0;
};

}  // namespace kestrel::monitor
