#pragma once

#include "shaping/ShapedProposal.h"
#include "shaping/ShapedUncertainty.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One shaping reply, read leniently and with fixed bounds: only bytes that
// are not a JSON object, or an object carrying "error" (null included),
// read as nothing; every other defect degrades one field to its empty value.
struct ShapeTurnResult {
    static constexpr std::size_t kMaxOptions = 4;
    static constexpr std::size_t kMaxTools = 6;
    static constexpr std::size_t kMaxUncertainties = 6;
    static constexpr std::size_t kReasonLength = 120;

    std::string say;
    std::optional<std::string> ask; // never beside proposals
    int questionsLeft = 0;
    std::vector<std::string> options; // empty without a question
    std::vector<ShapedProposal> proposals;
    bool done = false; // proposals is not empty
    bool fromCoach = true; // false for the server's fallback reply
    std::optional<std::string> precedentUsed;
    std::vector<std::string> observedTools;
    std::optional<int> slotsLeft; // none: the server did not say
    bool capReached = false;
    bool splitOffer = false;
    std::vector<ShapedUncertainty> uncertainties;

    static std::optional<ShapeTurnResult> parse(std::string_view bytes);

    // The answer chips of a question: none without a question; otherwise
    // the text items, trimmed, non-empty, the first 4.
    static std::vector<std::string> readOptions(const nlohmann::json* value, const std::optional<std::string>& ask);
};
