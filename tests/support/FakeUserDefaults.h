/*
 * Holds defaults in a std::map in memory: object() looks a key up, and write() stores or removes a
 * value and answers whether the map actually changed.
 */
#pragma once

#include "platform/UserDefaults.h"

#include <map>

// User defaults kept in memory.
class FakeUserDefaults final : public UserDefaults {
public:
    std::optional<DefaultsValue> object(const std::string& key) const override
    {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }

protected:
    // Answers false when removing an absent key or storing a value equal to the one already held.
    bool write(const std::string& key, std::optional<DefaultsValue> value) override
    {
        auto it = values_.find(key);
        if (!value) {
            if (it == values_.end()) return false;
            values_.erase(it);
            return true;
        }
        if (it != values_.end() && it->second == *value) return false;
        values_[key] = std::move(*value);
        return true;
    }

private:
    std::map<std::string, DefaultsValue> values_;
};
