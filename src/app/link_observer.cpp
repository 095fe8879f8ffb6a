#include "app/link_observer.h"

#include <algorithm>

namespace kestrel::app {
namespace {

std::vector<LinkObserver*>& observers() {
    static std::vector<LinkObserver*> list;
    return list;
}

}  // namespace

void addLinkObserver(LinkObserver* observer) {
    auto& list = observers();
    if (observer && std::find(list.begin(), list.end(), observer) == list.end()) list.push_back(observer);
}

void removeLinkObserver(LinkObserver* observer) {
    auto& list = observers();
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

void notifyLinkObservers(const std::function<void(LinkObserver&)>& tell) {
    // A copy: an observer may send a frame (and so be told again) or remove itself
    // while it is being told.
    const std::vector<LinkObserver*> current = observers();
    for (LinkObserver* observer : current) {
        const auto& list = observers();
        if (std::find(list.begin(), list.end(), observer) != list.end()) tell(*observer);
    }
}

}  // namespace kestrel::app
