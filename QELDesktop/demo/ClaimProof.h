#pragma once

// The tour card's arrangement in the room the claim step leaves it: the
// beat rail beside a close-up demo when the room is wide and tall enough,
// else the demo with the rail below it when there is height for it, else
// the demo alone. Pure, apart from the two-column threshold, which is fixed
// at its first use for the life of the process so the card does not jump
// between arrangements when the text size changes later.
namespace ClaimProof {

inline constexpr double kRailWidth = 140;
inline constexpr double kColumnGap = 24;
inline constexpr double kStackGap = 16;
inline constexpr double kMinTwoColumnHeight = 136;
inline constexpr double kMinRailBelowHeight = 236;
inline constexpr double kRailBelowRoom = 100;
inline constexpr double kMinHeight = 120;
inline constexpr double kRailMaxWidth = 880;

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

enum class Arrangement { twoColumns, stackedWithRail, demoAlone };

// ceil(round(620 × factor) × 0.85) + 164: 691, 771 and 850 at the three
// factors.
double twoColumnMinWidthFor(double textFactor);
// The threshold of the first call, whatever factor later calls give.
double twoColumnMinWidth(double textFactor);

Arrangement arrangement(Size room, double chrome, double twoColumnMinWidth);
// The card's own size: the room's width by the height left, at least 120.
Size cardSize(Size room, double chrome);
// The size the demo is asked to fit into.
Size viewport(Size room, double chrome, double twoColumnMinWidth);

} // namespace ClaimProof
