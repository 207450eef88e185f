/*
 * Chooses which clock pieces show and on which side of the notch, given the free room either side.
 * decide tries steps from full down to light, a strict then a lenient pass, each row and each
 * split point. It returns the first fit, preferring equal side widths; if nothing fits, the step
 * is hidden. Without a notch, decidePill centres one row instead. barHeight, shelfFrame and
 * contentSpans turn a layout into screen geometry and piece spans.
 */
#include "flip_timer/FlipFit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace FlipFit {

namespace {

// A known room keeps a few points free next to its obstacle.
constexpr double kFitReserve = 6;
constexpr double kFitNotchMin = 40;
constexpr double kFitPanelMin = 4;
constexpr double kFitDefaultBar = 24;

enum class FitPass { strict, lenient };

bool isLoneLight(const std::vector<Piece>& pieces) { return pieces.size() == 1 && pieces.front() == Piece::light; }

// A lone light uses its own inner and outer pads instead of the general ones, rounded up.
double loneLightWidth(const Widths& w) { return std::ceil(w.lightInnerPad + w.light + w.lightOuterPad); }

double naturalWidth(const std::vector<Piece>& pieces, const Widths& w)
{
    if (pieces.empty()) return 0;
    if (isLoneLight(pieces)) return loneLightWidth(w);
    // Widths are rounded up to whole points.
    return std::ceil(w.content(pieces) + w.innerPad + w.outerPad);
}

bool sideFits(const std::vector<Piece>& pieces, double width, std::optional<double> usable, FitPass pass, const Widths& w)
{
    if (pieces.empty()) return true;
    // With known room, a side fits within the usable room. With unknown room, only the lenient
    // pass admits a side, and only a lone light at its natural width. An empty side always fits.
    if (usable) return width <= *usable;
    return pass == FitPass::lenient && isLoneLight(pieces) && width <= loneLightWidth(w);
}

double sideOuterPad(const std::vector<Piece>& pieces, double width, const Widths& w)
{
    if (pieces.empty()) return 0;
    // A lone light keeps its light padding only at its natural width. Widened to match the other
    // side, it takes the general outer pad.
    if (isLoneLight(pieces) && width <= loneLightWidth(w)) return w.lightOuterPad;
    return w.outerPad;
}

std::vector<std::vector<Piece>> rowsOf(Step step)
{
    switch (step) {
    case Step::full: return {{Piece::clock, Piece::light, Piece::word}};
    // Minutes tries the clock with the light before the clock alone.
    case Step::minutes: return {{Piece::clock, Piece::light}, {Piece::clock}};
    case Step::light: return {{Piece::light}};
    case Step::hidden: break;
    }
    return {};
}

// The clock alone on the left first, then everything right, everything
// left, then every split in order.
std::vector<std::size_t> splitsOf(const std::vector<Piece>& row)
{
    const std::size_t n = row.size();
    // For clock, light, word (n 3) the order is 1, 0, 3, 0, 1, 2, 3, which deduplicates to 1, 0,
    // 3, 2.
    std::vector<std::size_t> order = {row.front() == Piece::clock ? std::size_t{1} : std::size_t{0}, 0, n};
    for (std::size_t k = 0; k <= n; ++k) order.push_back(k);
    std::vector<std::size_t> unique;
    for (auto k : order)
        if (std::find(unique.begin(), unique.end(), k) == unique.end()) unique.push_back(k);
    return unique;
}

std::optional<double> usableRoom(std::optional<double> room)
{
    if (!room) return std::nullopt;
    // Room minus the 6-point reserve, never below 0; unknown room stays unknown.
    return std::max(*room - kFitReserve, 0.0);
}

} // namespace

std::optional<Step> stepFromRaw(int raw)
{
    // Only 0 to 3 map to a step.
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<Step>(raw);
}

bool Layout::showsTime() const
{
    if (step == Step::hidden) return false;
    auto has = [](const Side& side) { return std::find(side.pieces.begin(), side.pieces.end(), Piece::clock) != side.pieces.end(); };
    return has(left) || has(right);
}

double Widths::content(const std::vector<Piece>& pieces) const
{
    double total = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        switch (pieces[i]) {
        case Piece::clock: total += clock; break;
        case Piece::light: total += light; break;
        case Piece::word: total += word; break;
        }
        // A light followed by the word uses its own gap; every other neighbouring pair uses the
        // general one.
        if (i + 1 < pieces.size()) total += pieces[i] == Piece::light && pieces[i + 1] == Piece::word ? lightWordGap : gap;
    }
    return total;
}

Layout decide(std::optional<double> notch, const Room& room, const Widths& widths)
{
    if (!notch) return decidePill(room, widths);
    const auto usableLeft = usableRoom(room.left);
    const auto usableRight = usableRoom(room.right);
    for (Step step : {Step::full, Step::minutes, Step::light}) {
        for (FitPass pass : {FitPass::strict, FitPass::lenient}) {
            for (const auto& row : rowsOf(step)) {
                for (std::size_t k : splitsOf(row)) {
                    const std::vector<Piece> left(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(k));
                    const std::vector<Piece> right(row.begin() + static_cast<std::ptrdiff_t>(k), row.end());
                    const double l = naturalWidth(left, widths);
                    const double r = naturalWidth(right, widths);
                    std::vector<std::pair<double, double>> pairs;
                    // When both sides are used and differ, both are first tried at the larger
                    // width, then at their natural widths.
                    if (!left.empty() && !right.empty() && l != r) pairs.emplace_back(std::max(l, r), std::max(l, r));
                    pairs.emplace_back(l, r);
                    for (const auto& [wl, wr] : pairs) {
                        if (!sideFits(left, wl, usableLeft, pass, widths) || !sideFits(right, wr, usableRight, pass, widths)) continue;
                        return {step, {left, wl, sideOuterPad(left, wl, widths)}, {right, wr, sideOuterPad(right, wr, widths)}, notch};
                    }
                }
            }
        }
    }
    // Not even the light fits: the step is hidden, but the notch is kept.
    return {Step::hidden, {}, {}, notch};
}

Layout decidePill(const Room& room, const Widths& widths)
{
    // A pill needs both rooms known; otherwise it gets the default layout.
    if (!room.left || !room.right) return {};
    // The pill is centred, so the narrower side limits it. It fits when half its width is within
    // that room minus the reserve.
    const double halfSpan = std::max(std::min(*room.left, *room.right) - kFitReserve, 0.0);
    for (Step step : {Step::full, Step::minutes}) {
        for (const auto& row : rowsOf(step)) {
            const double width = row.empty() ? 0 : std::ceil(widths.content(row) + 2 * widths.outerPad);
            if (halfSpan >= width / 2) return {step, {row, width, widths.outerPad}, {}, std::nullopt};
        }
    }
    return {};
}

double barHeight(const BarGeometry::Screen& screen)
{
    // A notch wider than 40 with a positive safe top sets the height. Otherwise the gap between
    // the frame and visible frame tops is used if above 4, else 24.
    if (screen.notchWidth && *screen.notchWidth > kFitNotchMin && screen.safeTop > 0) return screen.safeTop;
    const double d = screen.frame.maxY() - screen.visibleFrame.maxY();
    return d > kFitPanelMin ? d : kFitDefaultBar;
}

ScreenRect shelfFrame(const BarGeometry::Screen& screen, const Layout& layout)
{
    const double h = barHeight(screen);
    const double y = screen.frame.maxY() - h;
    // A pill is centred on the screen and as wide as its single side.
    if (!layout.notch) return {screen.frame.midX() - layout.left.width / 2, y, layout.left.width, h};
    const double notch = *layout.notch;
    const double width = layout.step == Step::hidden ? 0 : notch + layout.left.width + layout.right.width;
    // The left side ends where the centred notch begins; a hidden layout gets zero width.
    return {screen.frame.midX() - notch / 2 - layout.left.width, y, width, h};
}

std::vector<Span> contentSpans(const Layout& layout, const Widths& widths)
{
    if (layout.step == Step::hidden) return {};
    if (!layout.notch) {
        const double c = widths.content(layout.left.pieces);
        // Pill content is centred within its width.
        const double from = (layout.left.width - c) / 2;
        return {{from, from + c}};
    }
    std::vector<Span> spans;
    if (!layout.left.pieces.empty()) spans.push_back({layout.left.outerPad, layout.left.outerPad + widths.content(layout.left.pieces)});
    if (!layout.right.pieces.empty()) {
        // Right content ends at its outer pad from the shelf's right end.
        const double end = layout.left.width + *layout.notch + layout.right.width - layout.right.outerPad;
        spans.push_back({end - widths.content(layout.right.pieces), end});
    }
    return spans;
}

} // namespace FlipFit
