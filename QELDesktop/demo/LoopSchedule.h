#pragma once

#include "demo/LoopPhase.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

// The loop demo's script: which phase, how much of the typed line and what
// session countdown a moment (seconds since the loop started) shows. Pure:
// every function first folds the moment into one 14.2-second cycle, so a
// negative moment or one many cycles later lands in [0, 14.2).
namespace LoopSchedule {

struct Step {
    LoopPhase phase;
    double seconds;
};

inline constexpr std::array<Step, 11> steps{{
    {LoopPhase::commitArrive, 0.6},
    {LoopPhase::commitTyping, 1.6},
    {LoopPhase::commitThinking, 1.2},
    {LoopPhase::commitProposal, 2.4},
    {LoopPhase::protectRetract, 0.5},
    {LoopPhase::protectWork, 1.8},
    {LoopPhase::recoverTab, 0.7},
    {LoopPhase::recoverCard, 1.9},
    {LoopPhase::recoverAnswered, 1.0},
    {LoopPhase::recoverLeave, 0.5},
    {LoopPhase::improveRecap, 2.0},
}};

inline constexpr const char* kTypedLine = "sort out pricing";
// One second short of the sample session's 45 planned minutes.
inline constexpr int kCountdownStart = 2699;

// The length of one cycle, 14.2 s.
double total();
// The one moment shown when motion is reduced: a second into the recap.
double finalMoment();

double fold(double t);
double start(LoopPhase phase);
double duration(LoopPhase phase);
// A boundary belongs to the later phase.
LoopPhase phase(double t);
// Leading characters of the typed line shown, 0 to 16.
int typedCount(double t);
// "44:59" counting down through the protect and recover phases; none
// elsewhere.
std::optional<std::string> countdown(double t);

} // namespace LoopSchedule
