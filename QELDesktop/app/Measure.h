#pragma once

// The main window's first content size, from the visible size of its screen
// (points). Given once per installation; after that the saved frame stands.
namespace Measure {

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

// What a screen-less desktop is taken to show.
inline constexpr Size kNoScreen{1440, 860};

// Width: 0.8 of the screen, at most 1200 and at least 900, then no more
// than the screen less 60 (at least 480). Height: 0.75 of that width, at
// most 0.86 of the screen and 800, at least 620, then no more than the
// screen less 40 (at least 360).
Size defaultContentSize(Size visible);

} // namespace Measure
