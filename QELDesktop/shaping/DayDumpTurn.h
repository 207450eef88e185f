#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line of today's brain dump as the backend keeps it.
struct DayDumpItem {
    std::string id;
    std::string text;
    bool picked = false; // ticked for today
    bool proposed = false;
    std::string why;
    std::optional<std::string> commitmentId; // set once the item became a commitment
    std::string origin = "dump";
    std::string placeKey = "screen"; // "away": done away from the screen

    bool operator==(const DayDumpItem&) const = default;

    static std::optional<DayDumpItem> parse(const nlohmann::json& value);
};

// The backend's view of today's dump: its line, the items in its order and
// the result slots still open.
struct DayDumpTurn {
    std::string say;
    std::vector<DayDumpItem> items; // never empty in a record that was read
    int openSlots = 0; // "slots" on the wire
    bool fromCoach = true;

    bool operator==(const DayDumpTurn&) const = default;

    // A reply body; nothing when it is not an object, carries "error" or
    // holds no usable item.
    static std::optional<DayDumpTurn> parse(std::string_view bytes);
    // An envelope: the dump under "record", the open slots under "slots"
    // (0 when absent, whatever the record says).
    static std::optional<DayDumpTurn> parseEnvelope(std::string_view bytes);
};
