#pragma once
// The UI registry: registry key -> view. Entries are added once, when the view that
// owns them loads, and are never replaced or removed; the insertion order is kept so
// that the registry can be listed in the order the views were registered.

#include <memory>
#include <string>
#include <vector>

#include "platform/view.h"

namespace kestrel::platform {

class UiRegistry {
public:
    // Registers `view` under `key`. A key that is already registered keeps its first
    // view; the call then returns false.
    bool add(const std::string& key, std::shared_ptr<View> view);

    // The view under `key`, or nullptr when nothing is registered there.
    View* find(const std::string& key) const;

    bool contains(const std::string& key) const { return find(key) != nullptr; }
    std::vector<std::string> keys() const;
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        std::string key;
        std::shared_ptr<View> view;
    };
    std::vector<Entry> entries_;
};

}  // namespace kestrel::platform
