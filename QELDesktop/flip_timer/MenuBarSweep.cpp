/*
 * Reads the two halves of the top bands through MenuBarAX, and gives none when ax is not trusted.
 * menus reads only the frontmost application's bar. items walks every application and gives up the
 * whole sweep on a blocked read or once the deadline has passed.
 */
#include "flip_timer/MenuBarSweep.h"

namespace MenuBarSweep {

std::optional<std::vector<ScreenRect>> menus(MenuBarAX& ax)
{
    if (!ax.trusted()) return std::nullopt;
    const auto pid = ax.frontmost();
    if (!pid) return std::nullopt;
    auto read = ax.menuBar(*pid);
    // A failed read and an empty bar both give none, never an empty list.
    if (read.kind != MenuBarRead::Kind::frames || read.frames.empty()) return std::nullopt;
    return std::move(read.frames);
}

std::optional<std::vector<ScreenRect>> items(MenuBarAX& ax, const Clock& clock)
{
    if (!ax.trusted()) return std::nullopt;
    const MonoTime start = clock.uptime();
    std::vector<ScreenRect> frames;
    for (const auto pid : ax.apps()) {
        auto read = ax.extras(pid);
        if (read.kind == MenuBarRead::Kind::blocked) return std::nullopt;
        // The deadline is checked only after each read, so one slow read can still overrun; the
        // frames gathered so far are dropped, not returned.
        if (clock.uptime() - start > kItemsDeadline) return std::nullopt;
        if (read.kind == MenuBarRead::Kind::frames) frames.insert(frames.end(), read.frames.begin(), read.frames.end());
    }
    if (frames.empty()) return std::nullopt;
    return frames;
}

} // namespace MenuBarSweep
