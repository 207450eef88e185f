#pragma once

#include "flip_timer/FlipTimerPlacement.h"
#include "panel/PanelActions.h"
#include "platform/Clock.h"
#include "platform/MenuModel.h"
#include "platform/WeakGuard.h"
#include "records/SummonGesture.h"
#include "store/MacStatus.h"
#include "visuals/DMark.h"
#include "visuals/MenuBarItemView.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The status item's menu, built afresh from a new snapshot each time it is
// needed, and what the item draws. Every actionable item calls a slot of
// the same action table as the main window; an item whose slot or hook is
// not filled (a service not in the program yet) is left out rather than
// shown dead. Main thread. The items' closures hold this object weakly and
// do nothing once it is gone.
class StatusMenu {
public:
    struct Hooks {
        std::function<MacStatus()> snapshot;
        std::function<SummonGesture()> gesture;
        // The coach's summon; without it there is no ask item.
        std::function<void()> summon;
        std::function<bool()> shelfShowsTime;
        // The flip clock's placement and its change; without both there is
        // no placement item. Without a placement the countdown shows, as
        // nothing else shows the time.
        std::function<FlipTimerPlacement()> placement;
        std::function<void(FlipTimerPlacement)> setPlacement;
    };

    Hooks hooks;
    PanelActions actions;

    // The whole menu from a fresh snapshot at `now`.
    MenuModel menu(WallTime now) const;
    // The menu for a given snapshot.
    MenuModel build(const MacStatus& status, WallTime now) const;
    // What the status item draws for `state` at `now`, from a fresh snapshot.
    MenuBarItemView statusImage(DMark::State state, WallTime now) const;
    // The same for a given snapshot.
    MenuBarItemView itemView(DMark::State state, const MacStatus& status, WallTime now) const;
    // The live session's clock line, or none without a live session; what
    // the 1 s ticker writes into the open menu.
    std::optional<std::string> currentClockLine(WallTime now) const;

    static std::string clockLine(const SessionView::Active& session, WallTime now);
    // Trimmed, then cut to `limit` user-perceived characters, the last of
    // them "…" when anything was cut.
    static std::string truncate(std::string_view text, std::size_t limit);

private:
    MacStatus snapshot() const;
    void addRunning(MenuModel& menu, const SessionView::Active& session, const MacStatus& status, WallTime now) const;
    void addIdle(MenuModel& menu, const MacStatus& status) const;
    void addTail(MenuModel& menu, const MacStatus& status) const;
    // Adds an item calling `slot` of the action table with `args`, unless
    // the slot is empty.
    template <typename Slot, typename... Args>
    bool addAction(MenuModel& menu, std::string title, std::string symbol, Slot PanelActions::*slot, Args... args) const;

    LifetimeToken lifetime_; // last: items check it before touching the menu
};
