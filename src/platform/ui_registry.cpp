/*
 * Keeps views in a list in registration order and finds them by a linear search on the key.
 */
#include "platform/ui_registry.h"

#include <algorithm>

namespace kestrel::platform {

bool UiRegistry::add(const std::string& key, std::shared_ptr<View> view) {
    // Null views are refused, so a nullptr from find can only mean an unregistered key.
    if (!view || contains(key)) return false;
    entries_.push_back({key, std::move(view)});
    return true;
}

// The pointer is borrowed; after clear() it may dangle.
View* UiRegistry::find(const std::string& key) const {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.key == key; });
    return it == entries_.end() ? nullptr : it->view.get();
}

std::vector<std::string> UiRegistry::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.key);
    return out;
}

}  // namespace kestrel::platform
