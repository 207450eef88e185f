#pragma once

#include "demo/LoopPhase.h"

// The stage's rules: what shows in each phase, and its few sizes. Hidden
// elements stay laid out at opacity 0, shifted from their home positions
// so that they rise or slide in; only the recap card comes and goes. Pure.
namespace LoopStage {

inline constexpr double kWidth = 880;
inline constexpr double kHeight = 470;
inline constexpr double kCardTop = 34;
inline constexpr double kWorkShift = 16;   // down, while hidden
inline constexpr double kDriftShift = 520; // right, while hidden: wholly off the stage

struct Visibility {
    bool coachCard = false;
    bool workWindow = false;
    bool driftWindow = false;
    bool interventionCard = false;
    bool recap = false;
    bool operator==(const Visibility&) const = default;
};

constexpr Visibility visibilityFor(LoopPhase p)
{
    return {
        .coachCard = p < LoopPhase::protectWork,
        .workWindow = p >= LoopPhase::protectRetract && p <= LoopPhase::recoverLeave,
        .driftWindow = p >= LoopPhase::recoverTab && p <= LoopPhase::recoverAnswered,
        .interventionCard = p >= LoopPhase::recoverCard && p <= LoopPhase::recoverLeave,
        .recap = p == LoopPhase::improveRecap,
    };
}

// The menu-bar item's mute marking shows through the recover beat.
constexpr bool muted(LoopPhase p) { return p >= LoopPhase::recoverTab && p <= LoopPhase::recoverLeave; }

// Sizes that follow the text size, rounded to whole points.
int interventionCardWidth(double textFactor); // 360
int recapTitleSize(double textFactor);        // 22
int playSymbolSize(double textFactor);        // 26

} // namespace LoopStage
