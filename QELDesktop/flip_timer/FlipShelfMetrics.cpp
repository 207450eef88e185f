/*
 * Derives the shelf's sizes from the band height and the text factor: the card unit, the piece
 * widths that FlipFit lays out, the shown and shifted shelf for the grow and hover states, each
 * card's staggered flip phase, and the moment card's width.
 */
#include "flip_timer/FlipShelfMetrics.h"

#include "flip_timer/FlipTextMeasure.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace FlipShelfMetrics {

double roundPoints(double v)
{
    return std::round(v); // halves away from zero
}

double unit(double band)
{
    // A 32 pt band gives 23.04, rounded to 23; a 16 pt band gives 12, which is raised to 14.
    return std::max(roundPoints(0.72 * band), 14.0);
}

double lightSize(double u)
{
    return std::max(roundPoints(0.24 * u), 5.0);
}

double captionSize(double textFactor)
{
    return roundPoints(11 * textFactor);
}

std::string captionWord(FlipReading::Caption caption)
{
    switch (caption) {
    case FlipReading::Caption::left: return "left";
    case FlipReading::Caption::timesUp: return "time's up";
    case FlipReading::Caption::over: return "over";
    case FlipReading::Caption::soFar: return "so far";
    case FlipReading::Caption::paused: return "paused";
    case FlipReading::Caption::held: return "held";
    }
    return {};
}

std::string upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

double captionWidth(FlipReading::Caption caption, double textFactor, const FlipTextMeasure& measure)
{
    const double size = captionSize(textFactor);
    // Tracking adds 0.12 of the point size after each character, and the result is rounded up to a
    // whole point.
    return std::ceil(measure.width(upper(captionWord(caption)), size, FlipTextMeasure::Weight::semibold, size * 0.12));
}

FlipFit::Widths widths(const FlipReading& reading, double band, double textFactor, const FlipTextMeasure& measure)
{
    const double u = unit(band);
    FlipFit::Widths w;
    // An over reading gets the wider clock; with u = 23, that is 66.7 points against 55.43.
    w.clock = reading.over ? 2.9 * u : 2.41 * u;
    w.light = lightSize(u);
    w.word = captionWidth(reading.caption, textFactor, measure);
    w.gap = 8;
    w.lightWordGap = 6;
    w.innerPad = 8;
    w.outerPad = std::max(roundPoints(0.3 * band), 8.0);
    w.lightInnerPad = 4;
    w.lightOuterPad = 6;
    return w;
}

FlipFit::Layout layout(const FlipReading& reading, double band, std::optional<double> notch, const FlipFit::Room& room,
    double textFactor, const FlipTextMeasure& measure)
{
    return FlipFit::decide(notch, room, widths(reading, band, textFactor, measure));
}

Shelf shelf(const FlipFit::Layout& layout, std::optional<double> notchWidth, bool grown, bool reduceMotion, bool hover, bool pressed)
{
    Shelf s;
    if (layout.step != FlipFit::Step::hidden) {
        // Beside a notch the full width spans left side, notch and right side; a pill is its left
        // side alone; a hidden layout leaves 0.
        s.full = layout.notch ? layout.left.width + *layout.notch + layout.right.width : layout.left.width;
    }
    if (grown || reduceMotion) {
        s.shown = s.full;
    } else if (!notchWidth) {
        // Before growing, a pill shows 0.6 of its width, while a notched shelf shows only the
        // notch's width, shifted by half the difference of its sides; for example, sides of 80 and
        // 60 give dx = 10.
        s.shown = 0.6 * s.full;
    } else {
        s.shown = *notchWidth;
        s.dx = (layout.left.width - layout.right.width) / 2;
    }
    // A press halves the hover drop; reduced motion never drops.
    if (hover && !reduceMotion) s.drop = pressed ? 1.5 : 3;
    return s;
}

double cornerRadius(double band)
{
    return roundPoints(0.32 * band);
}

std::optional<double> cardPhase(const std::array<std::string, 4>& cards, const std::optional<std::array<std::string, 4>>& previous,
    int position, double flipMs, bool reduceMotion, bool over)
{
    if (!previous) return std::nullopt;
    int place = 0;
    // Card 0 is compared only when over; each changed card before this position delays it by a
    // further 90 ms. For example, if cards 1 and 3 change, card 3 gets flipMs − 90.
    for (int p = over ? 0 : 1; p < 4; ++p) {
        if ((*previous)[p] == cards[p]) continue;
        // Under reduced motion every changed card shares the same phase.
        if (p == position) return reduceMotion ? flipMs : flipMs - 90.0 * place;
        ++place;
    }
    return std::nullopt;
}

MomentText momentText(FlipMoments::Moment moment)
{
    switch (moment) {
    case FlipMoments::Moment::fiveLeft: return {"5 minutes", "5 minutes left."};
    case FlipMoments::Moment::backOnTask: return {"Back on it", "Drift caught. You are back on the work."};
    case FlipMoments::Moment::timesUp: return {"Time's up", "Time's up. Click the timer to finish or keep going."};
    }
    return {};
}

double momentWidth(FlipMoments::Moment moment, double textFactor, const FlipTextMeasure& measure)
{
    const MomentText text = momentText(moment);
    const double a = measure.width(text.sentence, roundPoints(13 * textFactor), FlipTextMeasure::Weight::regular, 0);
    const double b = measure.width(upper(text.label), roundPoints(11 * textFactor), FlipTextMeasure::Weight::semibold, kMomentLabelKerning);
    // The wider line plus 26 pt, capped; for example, 180 pt of text at factor 1 gives 206.
    return std::min(std::ceil(std::max(a, b)) + 24 + 2, roundPoints(240 * textFactor));
}

} // namespace FlipShelfMetrics
