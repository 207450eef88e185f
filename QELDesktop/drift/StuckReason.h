#pragma once

#include "platform/RawValueTable.h"

#include <string_view>

// Why the user says they are stuck, in the order the stuck flow lists the
// reasons.
enum class StuckReason { unclearNextStep, tooLarge, needInfo, avoiding, cantDecide, depleted, interruption, other };

namespace StuckReasons {

inline constexpr RawValueTable<StuckReason, 8> kWireWords{{{
    {StuckReason::unclearNextStep, "unclear_next_step"},
    {StuckReason::tooLarge, "too_large"},
    {StuckReason::needInfo, "need_info"},
    {StuckReason::avoiding, "avoiding"},
    {StuckReason::cantDecide, "cant_decide"},
    {StuckReason::depleted, "depleted"},
    {StuckReason::interruption, "interrupted"},
    {StuckReason::other, "other"},
}}};

// The word a session event's recovery carries as its `stuckCategory`.
constexpr std::string_view wireWord(StuckReason reason) { return kWireWords.raw(reason); }

} // namespace StuckReasons
