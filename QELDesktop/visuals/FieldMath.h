#pragma once

#include "visuals/GrowthGeometry.h"

// The ambient field's arithmetic: how many sprites a size holds, each
// sprite's fixed traits, and where a sprite is on a frame.
namespace FieldMath {

inline constexpr int kLayoutPlaces = 32;
inline constexpr double kLayoutSeed = 41.0;

struct FieldSeed {
    double phase = 0;
    double speedMul = 0;
    double swayAmp = 0;   // points
    double swayFreq = 0;  // sways per pass
    double rotSpeed = 0;  // degrees per pass
    double size = 0;      // points
    double baseOpacity = 0;
    double threshold = 0;
    int variant = 0;      // 0, 1 or 2
};

// One sprite on one frame: its centre, turn, scale and opacity.
struct Placement {
    double x = 0, y = 0;
    double rotation = 0; // degrees
    double scale = 1;
    double opacity = 0;
};

// round(max(W × H, 0) × 16 / 329160), halves away from zero, within 16 … 32.
int count(double W, double H);
FieldSeed seed(int i, GrowthEngine::OrnamentShape shape);
// clamp((energy − threshold) / 0.2, 0, 1).
double visibility(double energy, double threshold);
Placement place(int i, const FieldSeed& s, double t, double energy, double colorMul, double W, double H);

} // namespace FieldMath
