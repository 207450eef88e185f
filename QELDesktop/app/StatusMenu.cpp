/*
 * Builds the status item's menu and what the item draws, both from a MacStatus snapshot taken
 * through hooks.snapshot, or an empty MacStatus when that hook is unset. build picks the top
 * section: a sign-in prompt, the running-session part from addRunning, or the idle part from
 * addIdle. It always ends with addTail. Each action item goes through addAction, which skips an
 * empty slot of the PanelActions table and wraps the call in lifetime_.guard, so a click after
 * this object is gone does nothing. currentClockLine recomputes only the clock line, letting a
 * ticker refresh an open menu without rebuilding it.
 */
#include "app/StatusMenu.h"

#include "kit/Copy.h"
#include "platform/Utf8Text.h"
#include "records/MoveLoop.h"
#include "session/SessionClock.h"
#include "session/SessionUI.h"

namespace {

// The Command-Option pair shared by the session-control shortcuts and the Finish shortcut.
constexpr auto kCommandOption = MenuModel::command | MenuModel::option;

// The title of a quick session control; end has no title here and falls through to an empty
// string.
std::string controlTitle(SessionControl control)
{
    switch (control) {
    case SessionControl::pause: return "Pause";
    case SessionControl::resume: return "Resume";
    case SessionControl::stuck: return "I\u2019m stuck";
    case SessionControl::end: break;
    }
    return {};
}

// The symbol name for the same controls; end also maps to an empty string.
std::string controlSymbol(SessionControl control)
{
    switch (control) {
    case SessionControl::pause: return "pause";
    case SessionControl::resume: return "play";
    case SessionControl::stuck: return "hand.raised";
    case SessionControl::end: break;
    }
    return {};
}

} // namespace

// Returns false without adding anything when the slot is empty, so callers only touch menu.last()
// for an item that was really added; otherwise they would change the previous item. The arguments
// are captured by value, so they outlive the snapshot that build read them from.
template <typename Slot, typename... Args>
bool StatusMenu::addAction(MenuModel& menu, std::string title, std::string symbol, Slot PanelActions::*slot, Args... args) const
{
    if (!(actions.*slot)) return false;
    menu.action(std::move(title), std::move(symbol), lifetime_.guard([this, slot, args...] {
        // The slot is checked again at click time because the action table may have changed since
        // the menu was built.
        if (auto& fn = actions.*slot) fn(args...);
    }));
    return true;
}

MacStatus StatusMenu::snapshot() const { return hooks.snapshot ? hooks.snapshot() : MacStatus{}; }

MenuModel StatusMenu::menu(WallTime now) const { return build(snapshot(), now); }

// Example: "  Write the report " with limit 10 trims to 16 characters, keeps the first 9 and
// appends the ellipsis, for 10 in all. Trimmed text within the limit comes back whole, so a blank
// string with limit 0 returns empty there.
std::string StatusMenu::truncate(std::string_view text, std::size_t limit)
{
    auto trimmed = Utf8Text::trimmed(text);
    if (limit >= Utf8Text::length(trimmed)) return trimmed;
    // A limit of 0 leaves no room even for the ellipsis.
    if (limit == 0) return {};
    return Utf8Text::prefix(trimmed, limit - 1) + "\u2026";
}

// Overtime is tried first, then time left. Only when neither applies does the live clock reading,
// or a dash when there is none, go to Copy::menuSoFar with the state. Both timed forms gain ",
// paused" for a paused session.
std::string StatusMenu::clockLine(const SessionView::Active& session, WallTime now)
{
    const bool paused = session.state == "paused";
    if (auto over = SessionClock::minutesOver(session, now))
        return SessionClock::longLabel(*over) + " past your plan" + (paused ? ", paused" : "");
    if (auto left = SessionClock::minutesLeft(session, now))
        return SessionClock::longLabel(*left) + " left" + (paused ? ", paused" : "");
    const auto live = SessionUI::liveClock(session, now);
    return Copy::menuSoFar(live ? live->reading : "\u2014", session.state);
}

// Nothing without an active session, which tells the ticker there is no line to update.
std::optional<std::string> StatusMenu::currentClockLine(WallTime now) const
{
    const auto status = snapshot();
    if (!status.session.active) return std::nullopt;
    return clockLine(*status.session.active, now);
}

// Signed out, the menu is only the prompt plus the tail. Signed in without accessibility trust, a
// warning and a detection item come before the session part.
MenuModel StatusMenu::build(const MacStatus& status, WallTime now) const
{
    MenuModel menu;
    if (!status.signedIn) {
        menu.info("Not connected");
        addAction(menu, "Sign in to Zelkor", "person.crop.circle", &PanelActions::toggleAuth);
    } else {
        if (!status.axTrusted) {
            menu.info("Zelkor can\u2019t see your apps");
            addAction(menu, "Turn on detection\u2026", "eye", &PanelActions::enableDetection);
            menu.separator();
        }
        if (status.session.active) addRunning(menu, *status.session.active, status, now);
        else addIdle(menu, status);
    }
    addTail(menu, status);
    return menu;
}

void StatusMenu::addRunning(MenuModel& menu, const SessionView::Active& session, const MacStatus& status, WallTime now) const
{
    const std::string& state = session.state;
    // "paused" and "stuck" get their own header; every other state, including preparing or
    // recovering, reads RUNNING.
    menu.header(state == "paused" ? "PAUSED" : state == "stuck" ? "STUCK" : "RUNNING");
    menu.info(truncate(session.outcome, 40));
    menu.info(clockLine(session, now), true);

    // While stuck or recovering the step part is left out, and the Get unstuck item below takes
    // its place.
    if (state != "stuck" && state != "recovering") {
        // With no standing step but some moves, a Next step item asks for one; the completion
        // given to askNextMove discards the answer.
        const auto standing = MoveLoop::standing(session.moves, session.rightNow, session.firstAction);
        if (!standing && !session.moves.empty()) {
            if (actions.askNextMove)
                menu.action("Next step", "arrow.turn.down.right", lifetime_.guard([this] {
                    if (actions.askNextMove) actions.askNextMove([](std::optional<std::string>) {});
                }));
        } else if (standing) {
            menu.header(standing->isRecovery ? "Right now" : "First move");
            menu.info(truncate(standing->text, 60), true);
        }
    }

    const auto split = SessionUI::controlSplit(state);
    // Each quick control whose slot is filled gets Command-Option-S for stuck and Command-Option-P
    // for the others; continue skips the shortcut for an item that was not added.
    for (auto control : split.quick) {
        if (!addAction(menu, controlTitle(control), controlSymbol(control), &PanelActions::sessionControl, control)) continue;
        menu.last().key = control == SessionControl::stuck ? "s" : "p";
        menu.last().modifiers = kCommandOption;
    }
    // With no quick controls and no way to conclude, only the pre-start states get the phone hint,
    // and other states show nothing here.
    if (split.quick.empty() && !split.canConclude) {
        if (state == "preparing" || state == "ready" || state == "starting") menu.info("Start this session on your phone.", true);
    } else {
        if (state == "stuck" || state == "recovering") addAction(menu, "Get unstuck", "lightbulb", &PanelActions::openWindow);
        if (split.canConclude && addAction(menu, "Finish\u2026", "flag.checkered", &PanelActions::finishSession)) {
            menu.last().key = "f";
            menu.last().modifiers = kCommandOption;
        }
    }

    // Revoke items need both mutes and the slot. Each item passes the mute's subject and pageKey,
    // and its title shows the remaining time when remainingLabel gives one.
    if (!status.mutes.empty() && actions.revokeMute) {
        menu.separator();
        menu.header("ALLOWED RIGHT NOW");
        for (const auto& mute : status.mutes) {
            std::string title = "Stop allowing " + mute.label;
            if (auto left = mute.remainingLabel(now)) title += " (" + *left + ")";
            addAction(menu, std::move(title), "", &PanelActions::revokeMute, mute.subject, mute.pageKey);
        }
    }
    // The correction item passes a copy of the correctable subject, not a reference into the
    // snapshot.
    if (status.correctable && actions.correctForeground) {
        menu.separator();
        addAction(menu, "Not for this work: " + status.correctable->label, "hand.raised", &PanelActions::correctForeground, *status.correctable);
    }
    if (!status.corrected.empty() && actions.undoCorrection) {
        menu.separator();
        for (const auto& subject : status.corrected)
            addAction(menu, "Undo \u201cNot for this work\u201d: " + subject.label, "arrow.uturn.backward", &PanelActions::undoCorrection, subject);
    }
}

void StatusMenu::addIdle(MenuModel& menu, const MacStatus& status) const
{
    // A paused status wins over trackOnlyInSessions when the text is chosen.
    menu.info(status.paused ? "Paused. Nothing is being tracked."
              : status.trackOnlyInSessions ? "Ready. Nothing is recorded until you start."
                                           : "Ready. Counting today\u2019s app time.");
    menu.separator();
    if (status.paused) addAction(menu, "Resume detection", "eye", &PanelActions::togglePause);
    else addAction(menu, "Pause detection", "eye.slash", &PanelActions::togglePause);
    // Only the first upcoming session gets a Start item, its title cut to 34 characters.
    if (!status.session.upcoming.empty()) {
        const auto& first = status.session.upcoming.front();
        addAction(menu, "Start \u201c" + truncate(first.title, 34) + "\u201d", "play.circle", &PanelActions::startSession, first.commitmentId);
    }
    if (status.keptWorkspace) addAction(menu, "Put your Mac back", "arrow.uturn.backward", &PanelActions::restoreKeptWorkspace);
}

void StatusMenu::addTail(MenuModel& menu, const MacStatus& status) const
{
    // The ask item and the Flip Timer submenu appear only when signed in; Open, Settings and Quit
    // are tried in every state.
    menu.separator();
    if (status.signedIn) {
        if (hooks.summon) {
            menu.action("Ask Zelkor\u2026", "sparkles", lifetime_.guard([this] {
                if (hooks.summon) hooks.summon();
            }));
            // The trailing glyphs show the summon gesture, which is control when there is no
            // gesture hook.
            menu.last().trailing = glyphs(hooks.gesture ? hooks.gesture() : SummonGesture::control);
        }
        if (hooks.placement && hooks.setPlacement) {
            MenuModel::Item item;
            item.kind = MenuModel::Item::Kind::submenu;
            item.title = "Flip Timer";
            item.symbol = "clock";
            const auto current = hooks.placement();
            // The three placements become children, and only the one equal to the current
            // placement is checked. Each closure captures its own placement by value.
            for (auto [placement, title] : {std::pair{FlipTimerPlacement::notch, "Notch"}, std::pair{FlipTimerPlacement::menuBar, "Menu Bar"},
                     std::pair{FlipTimerPlacement::off, "Off"}}) {
                MenuModel::Item choice;
                choice.title = title;
                choice.checked = placement == current;
                choice.run = lifetime_.guard([this, placement] {
                    if (hooks.setPlacement) hooks.setPlacement(placement);
                });
                item.children.push_back(std::move(choice));
            }
            menu.items.push_back(std::move(item));
        }
    }
    addAction(menu, "Open Zelkor", "macwindow", &PanelActions::openWindow);
    // An empty optional tab opens Settings without choosing a tab.
    addAction(menu, "Settings\u2026", "gearshape", &PanelActions::openSettings, std::optional<SettingsTab>());
    menu.separator();
    // Quit gets Command-Q only when its slot is filled.
    if (addAction(menu, "Quit Zelkor", "power", &PanelActions::quit)) {
        menu.last().key = "q";
        menu.last().modifiers = MenuModel::command;
    }
}

MenuBarItemView StatusMenu::statusImage(DMark::State state, WallTime now) const { return itemView(state, snapshot(), now); }

MenuBarItemView StatusMenu::itemView(DMark::State state, const MacStatus& status, WallTime now) const
{
    // Without a placement hook the countdown is allowed, as if the timer sat in the menu bar.
    const auto placement = hooks.placement ? hooks.placement() : FlipTimerPlacement::menuBar;
    const bool shelf = hooks.shelfShowsTime && hooks.shelfShowsTime();
    MenuBarItemView view;
    // The countdown needs a state other than off or fault, a placement other than off, a shelf
    // that is not showing the time, and an active session.
    if (state != DMark::State::off && state != DMark::State::fault && placement != FlipTimerPlacement::off && !shelf && status.session.active)
        view.remaining = SessionUI::barCountdown(*status.session.active, now);
    // A mute with no end, or with an end after now, marks the item muted.
    for (const auto& mute : status.mutes)
        if (!mute.until || *mute.until > now) view.muted = true;
    // An active item that has a countdown draws as ready instead.
    view.state = state == DMark::State::active && view.remaining ? DMark::State::ready : state;
    return view;
}
