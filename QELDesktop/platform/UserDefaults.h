#pragma once

#include "platform/Signal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// One stored user-defaults value. A value keeps its type: the Boolean true
// and the string "true" are different values.
using DefaultsValue = std::variant<bool, std::int64_t, double, std::string>;

// The standard user defaults: a flat map from key to typed value, with a
// change notification. Main thread only.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<DefaultsValue> object(const std::string& key) const = 0;

    void set(const std::string& key, bool value) { store(key, DefaultsValue(value)); }
    void set(const std::string& key, int value) { store(key, DefaultsValue(std::int64_t{value})); }
    void set(const std::string& key, std::int64_t value) { store(key, DefaultsValue(value)); }
    void set(const std::string& key, double value) { store(key, DefaultsValue(value)); }
    void set(const std::string& key, std::string value) { store(key, DefaultsValue(std::move(value))); }
    void set(const std::string& key, const char* value) { store(key, DefaultsValue(std::string(value))); }
    void remove(const std::string& key);

    bool has(const std::string& key) const { return object(key).has_value(); }

    // The Boolean reading of a key: false when absent; a number is on when
    // not zero; a string reads as its leading characters say (see below).
    bool boolReading(const std::string& key) const;
    // Integer and double readings: 0 when absent or not a number.
    std::int64_t integer(const std::string& key) const;
    double doubleValue(const std::string& key) const;
    // A string value, or a number written as text; nothing otherwise.
    std::optional<std::string> string(const std::string& key) const;

    // Called with the key after every change made through this object.
    [[nodiscard]] Subscription onChanged(std::function<void(const std::string& key)> handler)
    {
        return changed_.subscribe(std::move(handler));
    }

    // The Boolean reading of one value. A string skips leading white space,
    // an optional sign and leading zeros, then is true when the next
    // character is Y, y, T, t or a digit 1 to 9.
    static bool boolReading(const DefaultsValue& value);

protected:
    // Stores or removes (nothing) one value; answers whether it changed.
    virtual bool write(const std::string& key, std::optional<DefaultsValue> value) = 0;

private:
    void store(const std::string& key, DefaultsValue value);

    Signal<std::string> changed_;
};
