#pragma once

#include "platform/ScreenRect.h"

#include <optional>
#include <vector>

// The strip a top panel reserves: `top` points down from the top of the
// X root window, across x from `startX` to `endX` (inclusive).
struct TopStrut {
    double top = 0;
    double startX = 0;
    double endX = 0;

    bool operator==(const TopStrut&) const = default;
};

// The band at the top of one screen, in the root window's coordinates
// (y down): the top panel over its centre line, or, with none there, the
// screen's top 24 points, free from end to end.
struct TopBand {
    double top = 0;
    double height = 0;
    double left = 0;
    double right = 0;
    bool panel = false;

    bool operator==(const TopBand&) const = default;
};

namespace TopBands {

inline constexpr double kBareHeight = 24;

// The tallest strut that reaches into `screen` and spans its centre line.
TopBand of(const ScreenRect& screen, const std::vector<TopStrut>& struts);

// The struts the window manager honours: with a work area known, one across
// the whole root must have moved its top down; a partial one (a panel on
// one monitor) cannot show in the single work area and counts.
std::vector<TopStrut> honoured(const std::vector<TopStrut>& struts, const std::optional<ScreenRect>& workArea, double rootWidth);

} // namespace TopBands
