#pragma once

// A rectangle or point in desktop points. Which way y runs depends on the
// caller: Qt and X11 count down from the top-left of the virtual desktop;
// the geometry the panels and cards are laid out in counts up from the
// bottom-left of the primary screen. flipped() converts between the two.
struct ScreenRect;

struct ScreenPoint {
    double x = 0;
    double y = 0;

    bool operator==(const ScreenPoint&) const = default;

    // The same point counted from the other edge of `primary`, which is the
    // primary screen's rectangle in y-down coordinates.
    ScreenPoint flipped(const ScreenRect& primary) const;
};

struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ScreenRect&) const = default;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    bool contains(ScreenPoint p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }

    // The same rectangle counted from the other edge of `primary` (y-down):
    // y' = (primary.y + primary.height) - (y + height). Applying it twice
    // gives the rectangle back.
    ScreenRect flipped(const ScreenRect& primary) const
    {
        return {x, primary.maxY() - maxY(), width, height};
    }
};

inline ScreenPoint ScreenPoint::flipped(const ScreenRect& primary) const
{
    return {x, primary.maxY() - y};
}
