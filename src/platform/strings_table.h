#pragma once
// Localized texts by key. A key without a text gives the key itself.

#include <string>

namespace kestrel::platform {

class StringsTable {
public:
    virtual ~StringsTable() = default;
    virtual std::string localized(const std::string& key) const = 0;
};

}  // namespace kestrel::platform
