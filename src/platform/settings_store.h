#pragma once
// Settings kept between runs: text values under keys such as "port/last". The real
// store is a file in the user's configuration folder; until one is installed, and in
// tests, values live in memory only.

#include <map>
#include <optional>
#include <string>

namespace kestrel::platform {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<std::string> value(const std::string& key) const = 0;
    virtual void setValue(const std::string& key, const std::string& value) = 0;
    virtual void remove(const std::string& key) = 0;
};

class MemorySettingsStore : public SettingsStore {
public:
    std::optional<std::string> value(const std::string& key) const override {
        const auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void setValue(const std::string& key, const std::string& value) override { values[key] = value; }
    void remove(const std::string& key) override { values.erase(key); }

    std::map<std::string, std::string> values;
};

}  // namespace kestrel::platform
