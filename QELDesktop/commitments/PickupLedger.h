#pragma once

#include "platform/Clock.h"

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// One account's pick-up asks of one local day: which stopped commitments
// have an ask armed, when each fires and how each ended. A plain value the
// pick-up flow changes and hands to the store, which keeps one per user in
// pickups.json. (The ledger's operations belong to the pick-up flow.)
struct PickupLedger {
    struct Entry {
        enum class State { armed, answered, declined, withdrawn, expired };

        std::string commitmentId; // equal to the entry's key in `asks`
        State state = State::armed;
        WallTime stoppedAt;
        WallTime fireAt;
        std::optional<WallTime> windowEnd;
        std::optional<WallTime> clearUntil;
        std::string title; // may be empty
        std::optional<std::string> move;
        std::optional<WallTime> closedAt;
        std::optional<WallTime> registeredFireAt;

        bool operator==(const Entry&) const = default;
    };

    std::string dayKey; // "yyyy-MM-dd"
    std::map<std::string, Entry> asks;

    bool operator==(const PickupLedger&) const = default;
};

// Dates as seconds since 2001-01-01 UTC; absent optionals left out; null
// reads as absent. A missing required key, a wrong type or an unknown state
// text throws nlohmann::json::exception.
void to_json(nlohmann::ordered_json& j, const PickupLedger& ledger);
void from_json(const nlohmann::ordered_json& j, PickupLedger& ledger);
void to_json(nlohmann::ordered_json& j, const PickupLedger::Entry& entry);
void from_json(const nlohmann::ordered_json& j, PickupLedger::Entry& entry);
