#pragma once

#include "platform/Clock.h"
#include "platform/MenuBarAX.h"

#include <optional>
#include <vector>

// The two reads of the top bands, each run on the menu-bar room's serial
// queue. None when the bars cannot be read.
namespace MenuBarSweep {

// The longest an items sweep may take: past it the sweep counts as
// blocked, so one slow application never holds the clock back.
inline constexpr Seconds kItemsDeadline{1.0};

// The frontmost application's menus; none without any.
std::optional<std::vector<ScreenRect>> menus(MenuBarAX& ax);
// Every application's status items in order; none when nothing was found,
// a read was blocked or the sweep ran past its deadline.
std::optional<std::vector<ScreenRect>> items(MenuBarAX& ax, const Clock& clock);

} // namespace MenuBarSweep
