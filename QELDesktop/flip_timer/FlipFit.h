#pragma once

#include "platform/ScreenInfo.h"

#include <optional>
#include <vector>

// How much of the flip clock fits in a screen's top band and where its
// pieces go: beside a notch, the free room left and right of it; without
// one, a pill centred on the screen's centre line. Pure; lengths are
// points, and screen rectangles have y running up.
namespace FlipFit {

enum class Piece { clock, light, word };

// Ordered from the most shown to nothing.
enum class Step { full = 0, minutes = 1, light = 2, hidden = 3 };
std::optional<Step> stepFromRaw(int raw);

// One side of the notch, or the whole pill.
struct Side {
    std::vector<Piece> pieces; // left to right
    double width = 0;          // in the band, pads included
    double outerPad = 0;       // between the far end and the content

    bool operator==(const Side&) const = default;
};

struct Layout {
    Step step = Step::hidden;
    Side left;  // the pill itself when there is no notch
    Side right; // empty for a pill
    std::optional<double> notch;

    bool operator==(const Layout&) const = default;

    // Whether the clock's digits show.
    bool showsTime() const;
};

// Free width from the notch's edges (or the centre line) to the nearest
// obstacle on each side; none where it is not known.
struct Room {
    std::optional<double> left;
    std::optional<double> right;

    bool operator==(const Room&) const = default;
};

struct Widths {
    double clock = 0;
    double light = 0;
    double word = 0;
    double gap = 0;          // between two neighbouring pieces
    double lightWordGap = 0; // between a light and the word after it
    double innerPad = 0;     // between a side's content and the notch
    double outerPad = 0;     // between a side's content and its far end; both ends of a pill
    double lightInnerPad = 0;
    double lightOuterPad = 0;

    // The row of pieces without pads.
    double content(const std::vector<Piece>& pieces) const;
};

// A closed range of x in shelf coordinates: the left side starts at 0,
// the notch follows it, then the right side.
struct Span {
    double from = 0;
    double to = 0;

    bool operator==(const Span&) const = default;
};

// Beside a notch of that width, or the pill without one. Steps are tried
// from full down to the lone light, each first with unknown sides refused
// and then with a lone light allowed there at its natural width.
Layout decide(std::optional<double> notch, const Room& room, const Widths& widths);
// Centred on the centre line; never a lone light; hidden when either side
// is not known.
Layout decidePill(const Room& room, const Widths& widths);
// The shelf's rectangle, hanging from the screen's top edge.
ScreenRect shelfFrame(const BarGeometry::Screen& screen, const Layout& layout);
// The spans that carry drawn content, left first.
std::vector<Span> contentSpans(const Layout& layout, const Widths& widths);
// The band's height: the notch's inset, else what the top panel takes,
// else 24.
double barHeight(const BarGeometry::Screen& screen);

} // namespace FlipFit
