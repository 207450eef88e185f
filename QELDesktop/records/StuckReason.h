#pragma once

#include "platform/RawValueTable.h"

#include <array>
#include <optional>
#include <string_view>

// Why the user says they are stuck, in the order the stuck flow lists the
// reasons.
enum class StuckReason { unclearNextStep, tooLarge, needInfo, avoiding, cantDecide, depleted, interruption, other };

namespace StuckReasons {

inline constexpr std::array<StuckReason, 8> allCases{StuckReason::unclearNextStep, StuckReason::tooLarge, StuckReason::needInfo,
    StuckReason::avoiding, StuckReason::cantDecide, StuckReason::depleted, StuckReason::interruption, StuckReason::other};

// What the coach receives as the reason.
inline constexpr RawValueTable<StuckReason, 8> kRawValues{{{
    {StuckReason::unclearNextStep, "unclear_next_step"},
    {StuckReason::tooLarge, "too_large"},
    {StuckReason::needInfo, "need_info"},
    {StuckReason::avoiding, "avoiding"},
    {StuckReason::cantDecide, "cant_decide"},
    {StuckReason::depleted, "depleted"},
    {StuckReason::interruption, "interruption"},
    {StuckReason::other, "other"},
}}};

// The words the stuck card's reason choices show.
inline constexpr RawValueTable<StuckReason, 8> kTitles{{{
    {StuckReason::unclearNextStep, "No clear next step"},
    {StuckReason::tooLarge, "Too big"},
    {StuckReason::needInfo, "Missing info"},
    {StuckReason::avoiding, "Avoiding it"},
    {StuckReason::cantDecide, "Can\u2019t decide"},
    {StuckReason::depleted, "Drained"},
    {StuckReason::interruption, "Got interrupted"},
    {StuckReason::other, "Something else"},
}}};

constexpr std::string_view rawValue(StuckReason reason) { return kRawValues.raw(reason); }
constexpr std::optional<StuckReason> fromRaw(std::string_view raw) { return kRawValues.value(raw); }
constexpr std::string_view title(StuckReason reason) { return kTitles.raw(reason); }
// A session event's recovery carries its own word for an interruption as
// `stuckCategory`, which the session engine and the local backend read.
constexpr std::string_view wireWord(StuckReason reason) { return reason == StuckReason::interruption ? "interrupted" : rawValue(reason); }

} // namespace StuckReasons
