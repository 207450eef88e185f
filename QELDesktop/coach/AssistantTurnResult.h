#pragma once

#include "coach/AssistantIntent.h"
#include "records/CoachDrop.h"
#include "records/DayDumpEdit.h"
#include "shaping/DayDumpTurn.h"
#include "shaping/ShapedProposal.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one coach turn produced. Read tolerantly: a field of the wrong type
// takes its empty value; only a reply that is not an object, or reports an
// error without saying anything, gives no result.
struct AssistantTurnResult {
    static constexpr const char* kCoachOff = "Coach AI is off. Turn it on in Settings, or run the day by voice.";
    static constexpr std::size_t kMaxTools = 6;
    static constexpr std::size_t kMaxDrops = 8;

    std::string say;
    std::optional<std::string> ask; // only on a turn that is not done
    std::vector<ShapedProposal> proposals;
    std::vector<AssistantIntent> intents;
    bool done = false;
    bool fromCoach = true; // false for the server's fallback answer
    bool dumped = false;
    std::optional<DayDumpTurn> dump;
    std::optional<int> slotsLeft;
    std::optional<DayDumpEdit> dumpEdit;
    std::vector<std::string> dumpItemIds; // by proposal, never longer
    std::vector<std::string> observedTools;
    std::vector<CoachDrop> dropped;
    // May be replaced by the model after parsing.
    std::optional<std::string> turnId;
    std::vector<std::string> options;

    bool isEmpty() const;

    static std::optional<AssistantTurnResult> parse(std::string_view bytes);
};

// A reply's "dropped": objects with a non-empty "type", the first 8.
std::vector<CoachDrop> parseCoachDrops(const nlohmann::json* value);
