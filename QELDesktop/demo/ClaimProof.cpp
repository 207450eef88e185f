/*
 * Chooses the claim card's arrangement from the room and the height its chrome takes. It then
 * sizes the card and the viewport the demo must fit, using the same arrangement.
 */
#include "demo/ClaimProof.h"

#include "kit/Type.h"

#include <algorithm>
#include <cmath>

namespace ClaimProof {

// Factor 1: 620 × 0.85 = 527, plus rail 140 and gap 24, gives 691.
double twoColumnMinWidthFor(double textFactor) { return std::ceil(Type::scaled(620, textFactor) * 0.85) + kRailWidth + kColumnGap; }

double twoColumnMinWidth(double textFactor)
{
    // The function-local static is set on the first call only; later text factors are ignored.
    static const double fixed = twoColumnMinWidthFor(textFactor);
    return fixed;
}

Arrangement arrangement(Size room, double chrome, double minWidth)
{
    const double h = room.height - chrome;
    if (room.width >= minWidth && h >= kMinTwoColumnHeight) return Arrangement::twoColumns;
    if (h >= kMinRailBelowHeight) return Arrangement::stackedWithRail;
    return Arrangement::demoAlone;
}

Size cardSize(Size room, double chrome) { return {room.width, std::max(room.height - chrome, kMinHeight)}; }

Size viewport(Size room, double chrome, double minWidth)
{
    const double h = room.height - chrome;
    switch (arrangement(room, chrome, minWidth)) {
    case Arrangement::twoColumns:
        return {room.width - kRailWidth - kColumnGap, h};
    case Arrangement::stackedWithRail:
        // The rail below takes 100 plus a 16 gap, so the minimum stacked height 236 leaves a
        // 120-high viewport.
        return {room.width, h - kRailBelowRoom - kStackGap};
    case Arrangement::demoAlone:
        break;
    }
    // The demo alone gets the height left, but never less than 120.
    return {room.width, std::max(h, kMinHeight)};
}

} // namespace ClaimProof
