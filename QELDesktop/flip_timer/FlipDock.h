#pragma once

#include "platform/ScreenRect.h"

// Where a moment card hangs under the clock's shelf. Y runs up from the
// bottom of the primary screen.
namespace FlipDock {

// Centred 8 points below the shelf, kept 8 points inside `area`; when the
// card does not fit between the margins, the right or top margin wins.
ScreenPoint momentOrigin(const ScreenRect& shelf, double width, double height, const ScreenRect& area);

} // namespace FlipDock
