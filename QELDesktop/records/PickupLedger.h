#pragma once

#include "platform/Clock.h"

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>

// One account's pick-up asks of one local day: which stopped commitments
// have an ask armed, when each fires and how each ended. A plain value the
// pick-up flow changes and hands to the store, which keeps one per user in
// pickups.json. Only `close` and `answer` change an entry's state.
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

    // Closes an armed ask as `state` at `at`; false (and nothing changed)
    // when there is no entry or it is no longer armed.
    bool close(const std::string& commitmentId, Entry::State state, WallTime at);
    // Records the user's answer whatever the entry's state; without an
    // entry, adds one whose times are all `at` and whose title is empty.
    void answer(const std::string& commitmentId, Entry::State state, WallTime at);
    std::set<std::string> armedIds() const;
    // One ask per commitment a day: again only after an ask taken back
    // before it fired, for a later stop.
    bool mayArm(const std::string& commitmentId, WallTime stoppedAt) const;

    bool operator==(const PickupLedger&) const = default;
};

// Dates as seconds since 2001-01-01 UTC; absent optionals left out; null
// reads as absent. A missing required key, a wrong type or an unknown state
// text throws nlohmann::json::exception.
void to_json(nlohmann::ordered_json& j, const PickupLedger& ledger);
void from_json(const nlohmann::ordered_json& j, PickupLedger& ledger);
void to_json(nlohmann::ordered_json& j, const PickupLedger::Entry& entry);
void from_json(const nlohmann::ordered_json& j, PickupLedger::Entry& entry);
