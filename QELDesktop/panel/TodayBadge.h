#pragma once

#include "kit/Palette.h"
#include "platform/Clock.h"
#include "store/MacStatus.h"

#include <string>

// What the sidebar's Today row shows at its trailing edge: nothing while
// signed out, "N of 3" without a live session, the live clock's reading
// once while paused and every second while a session runs. Pure.
struct TodayBadge {
    enum class Kind { none, count, still, ticking };
    // The daily plan's size the count is read against; fixed.
    static constexpr int kDailyPlan = 3;

    Kind kind = Kind::none;
    std::string text;
    bool live = false;
    bool over = false;

    static TodayBadge at(const MacStatus& status, WallTime now);
    // The badge's colour: the live colours while a session is live;
    // otherwise the secondary text colour on the selected Today row and
    // the quiet one elsewhere.
    static Palette::Color ink(bool live, bool over, bool todaySelected);

    bool ticks() const { return kind == Kind::ticking; }
    bool operator==(const TodayBadge&) const = default;
};
