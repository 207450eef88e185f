/*
 * Turns the live session, the current time, the panel's workspace values and the stuck flow into
 * the plain value structs the session card draws. Each function builds a fresh struct from its
 * arguments. The structs compare with ==, so the card can tell when nothing it shows has changed
 * and skip the redraw.
 */
#include "today/CoachSessionLook.h"

#include "platform/Utf8Text.h"

namespace CoachSessionLook {

bool showsStuck(const std::string& state) { return state == "stuck" || state == "recovering"; }

Strip strip(const Active& active, WallTime now)
{
    Strip s;
    s.badge = SessionUI::pausedBadge(active);
    s.ticks = !active.isPaused();
    const auto clock = SessionUI::liveClock(active, now);
    // Without a live clock the reading is an en dash and the word stays unset.
    if (!clock) {
        s.reading = "\u2013";
    } else {
        s.reading = clock->reading;
        s.word = clock->word;
    }
    // Ink order: an over-time clock wins, then an enforcing shield state that was not overridden,
    // else the plain secondary text ink.
    if (clock && clock->over) s.readingInk = Palette::Color::overInk;
    else if (SessionView::Shield::enforcingStates().contains(active.state) && !active.overridden) s.readingInk = Palette::Color::accentInk;
    else s.readingInk = Palette::Color::text2;
    return s;
}

Controls controls(const std::string& state)
{
    using Style = SessionPlateLook::PillStyle;
    Controls c;
    const auto split = SessionUI::controlSplit(state);
    for (const auto control : split.quick) {
        switch (control) {
            case SessionControl::pause: c.quick.push_back({control, "Pause", Style::secondary}); break;
            case SessionControl::resume: c.quick.push_back({control, "Resume", Style::primary}); break;
            case SessionControl::stuck: c.quick.push_back({control, "I\u2019m stuck", Style::secondary}); break;
            default: break; // end is offered as "Finish…"
        }
    }
    c.finish = split.canConclude;
    // The phone line shows only when nothing here can be tapped and the session is in one of the
    // three pre-start states. For example, "ready" with no quick controls and no conclude gives
    // phoneLine true.
    c.phoneLine = c.quick.empty() && !c.finish && (state == "preparing" || state == "ready" || state == "starting");
    return c;
}

Details details(const Active& active, bool witnessOn, const std::optional<PanelModel::WorkspaceLive>& live)
{
    Details d;
    d.doneWhen = active.definitionOfDone;
    // The witness line needs both the setting on and a name that is not blank after trimming. A
    // name of only spaces gives no line.
    if (witnessOn && active.witness) {
        const auto name = Utf8Text::trimmed(*active.witness);
        if (!name.empty()) d.witnessLine = name + " finds out how this goes.";
    }
    // The optional workspace value is handed on as a pointer, null when there is none.
    d.contextLine = SessionUI::contextLine(active, live ? &*live : nullptr);
    return d;
}

std::string pillLabel(StuckReason reason)
{
    switch (reason) {
        case StuckReason::unclearNextStep: return "No clear next step";
        case StuckReason::tooLarge: return "Too big";
        case StuckReason::needInfo: return "Missing info";
        case StuckReason::avoiding: return "Avoiding it";
        case StuckReason::cantDecide: return "Can\u2019t decide";
        case StuckReason::depleted: return "Drained";
        case StuckReason::interruption: return "Got interrupted";
        case StuckReason::other: return "Something else";
    }
    // Reached only for a value outside the listed cases, which falls back to the same label as
    // other.
    return "Something else";
}

Stuck stuck(const StuckFlow& flow, const Active& active)
{
    const auto& s = flow.state();
    const bool mine = flow.isMine(active);
    Stuck c;
    // Every reason gets a pill. A pill is marked on only when the flow belongs to this session and
    // its chosen reason matches.
    for (const auto reason : StuckReasons::allCases) c.pills.push_back({reason, pillLabel(reason), mine && s.reason == reason});
    c.pillsEnabled = flow.canAsk();
    c.noteEnabled = !s.thinking && !s.taking;
    // Thinking takes precedence over a proposed move, and both need the flow to belong to this
    // session. A move not from the coach marks the card offline.
    if (mine && s.thinking) {
        c.coach = Stuck::Coach::thinking;
    } else if (mine && s.move) {
        c.coach = Stuck::Coach::move;
        c.move = s.move;
        c.offline = !s.move->fromCoach;
    }
    c.error = s.error;
    c.action = flow.actionTitle(active);
    c.actionEnabled = !s.taking && !s.streaming;
    if (flow.hasSomethingToAsk(active)) c.ask = flow.askTitle();
    c.askEnabled = flow.canAsk();
    return c;
}

} // namespace CoachSessionLook
