#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One look at what has focus in the frontmost application: the document's
// name and the focused editable field's length and identity. Text of the
// field itself is never part of it.
struct FocusContextReading {
    std::optional<std::string> doc;
    std::optional<std::int64_t> fieldLength;
    std::optional<std::string> fieldKey;

    bool operator==(const FocusContextReading&) const = default;
};
