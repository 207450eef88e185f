#pragma once

#include "visuals/GrowthGeometry.h"

// The growth tree view's decisions, apart from drawing: how many
// ornaments, how far each ring sways, how the settle after a stage rise
// looks, what fades under a heading, and each ornament's size.
namespace GrowthTreeLook {

inline constexpr int kMaxOrnaments = 46;
inline constexpr double kSettleSeconds = 1.4;
inline constexpr double kSettleDrop = 10;
inline constexpr double kFramesPerSecond = 30;

// min(round(anchors × vitality), 46), halves away from zero.
int ornamentCount(std::size_t anchors, double vitality);
// Radians at full sway: min(9 / reach, 0.05) from a reach of 80, else 0.05.
double swayAmplitude(double reach);
// The breeze at `t` seconds: -1 … 1.
double sway(double t);
// Ring k of a tree of depth D turns by amplitude × sway × this share: the
// outermost ring fully, the trunk's ring of a deep tree by 1 / (D + 1).
double ringShare(int k, int D);
// The whole tree's opacity and downward offset while settling (0 … 1).
double settleOpacity(double settle, double fixtureOpacity);
double settleOffset(double settle);
// Whether a new stage plays the settle: only a rise with motion allowed.
bool settlesOn(int lastStage, int stage, bool reduceMotion);
// The eased settle `elapsed` seconds after a rise.
double settleAt(double elapsed);
// What dims under a heading ending at `headingBottom`: 0.18 … 1.
double fadeOpacity(double x, double y, double W, double headingBottom);
// An ornament's square size in points.
double ornamentSize(int i, GrowthEngine::OrnamentShape shape, double seed, double ornamentScale);

// Where an ornament picture is fastened: its stem as fractions of its
// width and height from the top-left, and its own axis in degrees.
struct Attach {
    double x, y, deg;
};
Attach attachOf(GrowthEngine::OrnamentShape shape);

} // namespace GrowthTreeLook
