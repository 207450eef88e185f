#pragma once

#include "visuals/GrowthGeometry.h"

#include <QColor>
#include <QImage>

// The ornament and sprite pictures, our own vector shapes: a leaf, a
// toothed leaf and a blossom in three variants each, drawn once as
// template masks (opaque black on transparency, only the alpha counts) and
// kept for the process. Each is fastened at its stem as the growth tree's
// attachment table says, so the stem lands on an anchor. Main thread.
namespace OrnamentArt {

inline constexpr int kMaskPixels = 128;

// The mask of a shape in variant 0, 1 or 2.
const QImage& mask(GrowthEngine::OrnamentShape shape, int variant = 0);
// The mask tinted with `color` (composited source-in), kept per colour.
const QImage& tinted(GrowthEngine::OrnamentShape shape, int variant, QColor color);

} // namespace OrnamentArt
