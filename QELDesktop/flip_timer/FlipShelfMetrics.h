#pragma once

#include "flip_timer/FlipFit.h"
#include "flip_timer/FlipMoments.h"
#include "records/FlipReading.h"

#include <array>
#include <optional>
#include <string>

class FlipTextMeasure;

// Sizes of the clock's pieces from the band's height and the text size,
// the shelf's geometry for a state of the clock, and the moment card's
// words and width. Pure over the text measure.
namespace FlipShelfMetrics {

// Rounded half away from zero, as every size of the clock is.
double roundPoints(double v);
// The card height: 0.72 of the band, never under 14 points.
double unit(double band);
double lightSize(double unit);
double captionSize(double textFactor);

std::string captionWord(FlipReading::Caption caption); // lower case
std::string upper(std::string text);
double captionWidth(FlipReading::Caption caption, double textFactor, const FlipTextMeasure& measure);

FlipFit::Widths widths(const FlipReading& reading, double band, double textFactor, const FlipTextMeasure& measure);
FlipFit::Layout layout(const FlipReading& reading, double band, std::optional<double> notch, const FlipFit::Room& room,
    double textFactor, const FlipTextMeasure& measure);

// The shelf as drawn: full width W, shown width S, its sideways shift dx
// and how far the hovered shelf hangs lower (D).
struct Shelf {
    double full = 0;
    double shown = 0;
    double dx = 0;
    double drop = 0;

    bool operator==(const Shelf&) const = default;
};
Shelf shelf(const FlipFit::Layout& layout, std::optional<double> notchWidth, bool grown, bool reduceMotion, bool hover, bool pressed);
// The radius of the shelf's two bottom corners.
double cornerRadius(double band);

// The card's staggered phase for position `p`, or none when it does not
// flip; `previous` must hold as many cards as `cards`.
std::optional<double> cardPhase(const std::array<std::string, 4>& cards, const std::optional<std::array<std::string, 4>>& previous,
    int position, double flipMs, bool reduceMotion, bool over);

struct MomentText {
    std::string label; // shown in capitals
    std::string sentence;
};
MomentText momentText(FlipMoments::Moment moment);
inline constexpr double kMomentLabelKerning = 0.9;
// As wide as the longer line needs, capped at 240 points times the factor.
double momentWidth(FlipMoments::Moment moment, double textFactor, const FlipTextMeasure& measure);

} // namespace FlipShelfMetrics
