#pragma once

#include "platform/RawValueTable.h"

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// How one shaping conversation went, sent on its own when it ends.
struct ShapingRecord {
    enum class Outcome { added, started, startOver, abandoned };
    enum class FirstRunChoice { start, today };

    static constexpr RawValueTable<Outcome, 4> outcomeWire{{{
        {Outcome::added, "added"},
        {Outcome::started, "started"},
        {Outcome::startOver, "start_over"},
        {Outcome::abandoned, "abandoned"},
    }}};
    static constexpr RawValueTable<FirstRunChoice, 2> firstRunChoiceWire{{{
        {FirstRunChoice::start, "start"},
        {FirstRunChoice::today, "today"},
    }}};

    std::string sourceText;
    std::vector<std::map<std::string, std::string>> turns; // {"role", "text"}
    std::vector<std::vector<std::string>> optionsOffered;
    std::vector<bool> answeredByChip; // parallel to optionsOffered
    std::vector<std::string> changeNotes;
    std::vector<std::string> dropped;
    std::vector<std::string> workspaceRemoved;
    std::optional<std::int64_t> msToAccept;
    Outcome outcome = Outcome::abandoned;
    std::optional<FirstRunChoice> firstRunChoice;
    std::vector<std::string> commitmentIds;
    std::string dayKey;

    bool operator==(const ShapingRecord&) const = default;

    // The wire form: every list always, `dayKey`, `msToAccept` and
    // `firstRunChoice` only when set.
    nlohmann::json payload() const;
};
