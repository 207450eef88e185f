/*
 * Computes the sprite count, each sprite's fixed traits and its placement on each frame, all from
 * sine hashes of index and shape, so the same inputs always give the same layout. place treats t ×
 * speedMul + phase as passes. Each whole pass picks a new column and scale, and the fraction moves
 * the sprite from above the top to below the bottom.
 */
#include "visuals/FieldMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace FieldMath {

namespace {

double fieldFract(double x) { return x - std::floor(x); }
double fieldHash(double v) { return fieldFract(std::sin(v * 127.1 + 311.7) * 43758.5453); }

struct FieldShapeTraits {
    double a1, a0, f1, f0, r, s1, s0, o1, o0;
};

FieldShapeTraits fieldTraits(GrowthEngine::OrnamentShape shape)
{
    switch (shape) {
    case GrowthEngine::OrnamentShape::leaf: return {14, 16, 0.6, 0.8, 160, 12, 16, 0.08, 0.1};
    case GrowthEngine::OrnamentShape::toothed: return {11, 9, 1, 1.2, 300, 12, 18, 0.08, 0.1};
    case GrowthEngine::OrnamentShape::blossom: return {6, 6, 0.4, 0.5, 60, 8, 13, 0.09, 0.12};
    }
    return {14, 16, 0.6, 0.8, 160, 12, 16, 0.08, 0.1};
}

} // namespace

int count(double W, double H)
{
    const double n = std::round(std::max(W * H, 0.0) * 16 / 329160);
    // A NaN area falls back to the floor of 16; large areas stop at 32.
    return static_cast<int>(std::clamp(std::isnan(n) ? 16.0 : n, 16.0, 32.0));
}

FieldSeed seed(int i, GrowthEngine::OrnamentShape shape)
{
    // The shape code offsets the hash input, so different shapes at the same index draw different
    // traits.
    const double c = shape == GrowthEngine::OrnamentShape::leaf ? 1 : shape == GrowthEngine::OrnamentShape::toothed ? 0 : 2;
    const double e = i * 9.17 + c;
    const auto r = [e](int k) { return fieldHash(e + 3.71 * k); };
    const auto k = fieldTraits(shape);
    FieldSeed s;
    s.phase = r(7);
    s.speedMul = r(8) * 0.5 + 0.7;
    s.swayAmp = r(1) * k.a1 + k.a0;
    s.swayFreq = r(2) * k.f1 + k.f0;
    s.rotSpeed = (r(3) - 0.5) * k.r;
    s.size = r(4) * k.s1 + k.s0;
    s.baseOpacity = r(5) * k.o1 + k.o0;
    s.threshold = r(9);
    s.variant = std::clamp(static_cast<int>(std::floor(r(10) * 3)), 0, 2);
    return s;
}

double visibility(double energy, double threshold) { return std::clamp((energy - threshold) / 0.2, 0.0, 1.0); }

Placement place(int i, const FieldSeed& s, double t, double energy, double colorMul, double W, double H)
{
    const double u = t * s.speedMul + s.phase;
    const double n = std::floor(u);
    const double f = u - n;
    const double h1 = fieldHash(17.3 * n + 31.7 * i);
    const double h2 = fieldHash(5.9 * n + 13.1 * i);
    Placement p;
    p.opacity = colorMul * visibility(energy, s.threshold) * s.baseOpacity;
    p.rotation = s.rotSpeed * f;
    p.scale = 0.82 + 0.45 * h2;
    p.x = std::sin(2 * std::numbers::pi * s.swayFreq * f) * s.swayAmp + h1 * std::max(W - s.size, 0.0) + s.size / 2;
    // y runs from −size/2 at f 0 to H + 1.5 × size at f 1, so each pass starts and ends beyond the
    // view's edges.
    p.y = f * (H + 2 * s.size) - s.size / 2;
    return p;
}

} // namespace FieldMath
