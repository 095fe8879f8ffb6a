#pragma once
// The type of the state word `ToolbarFlag`: an optional text (no value, the empty
// text or a request word) that wakes its watchers on every write of a request.
//
// The refresh cycle sleeps while nothing is pending and is woken by these writes, so
// every place that puts a request in the state word wakes it without saying so: the
// wake-up is part of the assignment, not a call a writer could leave out. Only a
// non-empty text wakes: no value and the empty text are idle, there is nothing to
// take up. Main thread only, like every other shared global.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::state {

class StateWord {
public:
    using Watcher = std::function<void()>;

    StateWord() = default;
    StateWord(const StateWord&) = delete;
    StateWord& operator=(const StateWord&) = delete;

    StateWord& operator=(std::optional<std::string> text);
    StateWord& operator=(const char* text) { return *this = std::optional<std::string>(text); }
    StateWord& operator=(std::string text) { return *this = std::optional<std::string>(std::move(text)); }
    StateWord& operator=(std::nullopt_t) { return *this = std::optional<std::string>(); }
    void reset() { *this = std::nullopt; }

    const std::optional<std::string>& value() const { return text_; }
    operator const std::optional<std::string>&() const { return text_; }
    explicit operator bool() const { return text_.has_value(); }
    bool has_value() const { return text_.has_value(); }
    const std::string* operator->() const { return &*text_; }
    const std::string& operator*() const { return *text_; }
    std::string value_or(std::string fallback) const { return text_.value_or(std::move(fallback)); }

    // No value compares unequal to every text, as for an optional text.
    friend bool operator==(const StateWord& word, const char* text) { return word.text_ == text; }
    friend bool operator==(const StateWord& word, const std::string& text) { return word.text_ == text; }
    friend bool operator==(const StateWord& word, const std::optional<std::string>& text) {
        return word.text_ == text;
    }

    // Watching lasts as long as the returned handle. A watcher is called after each
    // write of a non-empty text; it must not write the state word itself.
    class Watch {
    public:
        Watch() = default;
        Watch(Watch&& other) noexcept : word_(std::exchange(other.word_, nullptr)), id_(other.id_) {}
        Watch& operator=(Watch&& other) noexcept;
        ~Watch();

    private:
        friend class StateWord;
        Watch(StateWord* word, std::uint64_t id) : word_(word), id_(id) {}
        StateWord* word_ = nullptr;
        std::uint64_t id_ = 0;
    };
    [[nodiscard]] Watch watch(Watcher watcher);

private:
    void unwatch(std::uint64_t id);

    std::optional<std::string> text_;
    std::vector<std::pair<std::uint64_t, Watcher>> watchers_;
    std::uint64_t nextId_ = 1;
};

// For test failure messages: the text in quotes, or (no value).
std::ostream& operator<<(std::ostream& out, const StateWord& word);

}  // namespace kestrel::state
