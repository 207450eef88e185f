#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

// Counts of what one coach turn changed in today's brain dump.
struct DayDumpEdit {
    int merged = 0;
    int dropped = 0;
    int added = 0;
    int picked = 0;
    int unpicked = 0;

    bool operator==(const DayDumpEdit&) const = default;

    // From a reply's "dumpEdit" object: missing or negative counts are 0;
    // nothing when every count is 0 or the value is not an object.
    static std::optional<DayDumpEdit> parse(const nlohmann::json* value);
};
