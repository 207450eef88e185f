#pragma once

#include <array>
#include <optional>
#include <string_view>

// The loop demo's eleven phases in script order, compared by that order.
// Each belongs to one of four beats: 0 commit, 1 protect, 2 recover,
// 3 improve.
enum class LoopPhase {
    commitArrive,
    commitTyping,
    commitThinking,
    commitProposal,
    protectRetract,
    protectWork,
    recoverTab,
    recoverCard,
    recoverAnswered,
    recoverLeave,
    improveRecap,
};

namespace LoopPhases {

inline constexpr std::array<LoopPhase, 11> all{
    LoopPhase::commitArrive,   LoopPhase::commitTyping, LoopPhase::commitThinking, LoopPhase::commitProposal,
    LoopPhase::protectRetract, LoopPhase::protectWork,  LoopPhase::recoverTab,     LoopPhase::recoverCard,
    LoopPhase::recoverAnswered, LoopPhase::recoverLeave, LoopPhase::improveRecap,
};

constexpr int raw(LoopPhase phase) { return static_cast<int>(phase); }

// None for a raw value outside 0 to 10.
constexpr std::optional<LoopPhase> fromRaw(int raw)
{
    if (raw < 0 || raw >= static_cast<int>(all.size())) return std::nullopt;
    return all[static_cast<std::size_t>(raw)];
}

constexpr int beat(LoopPhase phase)
{
    if (phase <= LoopPhase::commitProposal) return 0;
    if (phase <= LoopPhase::protectWork) return 1;
    if (phase <= LoopPhase::recoverLeave) return 2;
    return 3;
}

// The phase's name as written in code, for test names and logs.
std::string_view name(LoopPhase phase);

} // namespace LoopPhases
