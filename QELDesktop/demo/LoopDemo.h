#pragma once

#include "demo/LoopPhase.h"

#include <optional>

// The loop demo's decisions: which moment of the script it shows and how
// the desktop framing scales the stage. Pure.
namespace LoopDemo {

// The whole desktop with the beat rail beneath, a close-up whose camera
// follows the phase, or the bare stage filling a size.
enum class Framing { desktop, closeUp, bare };

inline constexpr double kTick = 0.05;     // at most 20 frames a second
inline constexpr double kRailTick = 1.0 / 30;
inline constexpr double kRailRoom = 100;  // the desktop framing's rail below the stage

// A fixed moment wins; under reduce motion the one still moment; else the
// seconds since the epoch.
double moment(std::optional<double> at, bool reduceMotion, double sinceEpoch);
// Whether the view's clock runs at all.
bool runs(bool paused, std::optional<double> at, bool reduceMotion);
// 1 without a size to fit; else the largest scale up to 1 that fits the
// width and the height less the rail's 100 points, never below 0.
double desktopScale(std::optional<double> fitWidth, std::optional<double> fitHeight);
// Only the desktop framing draws the stage's own corners and outline.
constexpr bool stageFramed(Framing framing) { return framing == Framing::desktop; }

} // namespace LoopDemo
