/*
 * Pure formulas behind the growth tree view's look. Each function maps plain numbers (anchor
 * count, reach, time, settle progress, position) to a count, angle, opacity, offset or size, keeps
 * no state, and is recomputed on every paint.
 */
#include "visuals/GrowthTreeLook.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace GrowthTreeLook {

int ornamentCount(std::size_t anchors, double vitality)
{
    // The clamp also floors a negative vitality at 0. For example, 30 anchors × 0.5 gives 15,
    // while 120 × 0.9 = 108 is capped to 46.
    const double wanted = std::round(static_cast<double>(anchors) * vitality);
    return static_cast<int>(std::clamp(wanted, 0.0, static_cast<double>(kMaxOrnaments)));
}

double swayAmplitude(double reach) { return reach >= 80 ? std::min(9 / reach, 0.05) : 0.05; }

double sway(double t)
{
    constexpr double tau = 2 * std::numbers::pi;
    return 0.7 * std::sin(tau * t / 6.5) + 0.3 * std::sin(tau * t / 10.7);
}

// The depth factor caps at 1 from D = 4. With D = 4, ring 0 gets 0.2 and ring 4 gets 1. With D =
// 2, ring 0 gets 1 − (2/3 × 0.5) ≈ 0.67. With D = 0, every ring gets 1.
double ringShare(int k, int D) { return 1 - (1 - (k + 1.0) / (D + 1.0)) * std::min(std::max(0.25 * D, 0.0), 1.0); }

double settleOpacity(double settle, double fixtureOpacity) { return (settle * 0.65 + 0.35) * fixtureOpacity; }

double settleOffset(double settle) { return (1 - settle) * kSettleDrop; }

bool settlesOn(int lastStage, int stage, bool reduceMotion) { return lastStage >= 0 && lastStage < stage && !reduceMotion; }

double settleAt(double elapsed)
{
    const double p = std::clamp(elapsed / kSettleSeconds, 0.0, 1.0);
    // For example, 0.7 s after a rise gives p = 0.5 and a settle of 0.875.
    return 1 - (1 - p) * (1 - p) * (1 - p); // ease out
}

double fadeOpacity(double x, double y, double W, double headingBottom)
{
    const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    // tx climbs from 0 at 0.55 W to 1 at 0.82 W, and ty climbs from 0 at 0.72 to 1 at 1.30 ×
    // headingBottom. The max(…, 1) keeps a zero width or heading from dividing by zero.
    const double tx = std::clamp((x - 0.55 * W) / std::max(0.27 * W, 1.0), 0.0, 1.0);
    const double ty = std::clamp((y - 0.72 * headingBottom) / std::max(0.58 * headingBottom, 1.0), 0.0, 1.0);
    return 0.18 + (1 - 0.18) * std::max(smooth(tx), smooth(ty));
}

double ornamentSize(int i, GrowthEngine::OrnamentShape shape, double seed, double ornamentScale)
{
    const double base = shape == GrowthEngine::OrnamentShape::blossom ? 14 : 12;
    return (GrowthEngine::noise(i * 9.3 + seed) * 7 + base) * ornamentScale;
}

Attach attachOf(GrowthEngine::OrnamentShape shape)
{
    switch (shape) {
    case GrowthEngine::OrnamentShape::leaf: return {0.093, 0.908, -41.6};
    case GrowthEngine::OrnamentShape::toothed: return {0.138, 0.905, -50.9};
    case GrowthEngine::OrnamentShape::blossom: return {0.492, 0.095, 89.5};
    }
    return {0.5, 0.5, 0};
}

} // namespace GrowthTreeLook
