/*
 * Turns the panel model's live session and status into plain look values that SessionPlate and the
 * clock row compare and draw; no widgets are made here. Inputs::from gathers the model fields
 * once, plate derives the badge, help card, controls, footer and details from them, and clock,
 * stepLine, stuckCard and recoveringCard build the looks of single parts. Equal inputs give equal
 * looks, which is what the plate's row-by-row diffing relies on.
 */
#include "today/SessionPlateLook.h"

#include "kit/Copy.h"
#include "platform/Utf8Text.h"
#include "records/Away.h"

#include <cmath>

namespace SessionPlateLook {

Inputs Inputs::from(const PanelModel& model, const Active& active, bool witnessOn)
{
    Inputs in;
    in.active = active;
    in.stallOffer = model.status().stallOffer;
    in.overtime = model.status().overtime;
    in.drifts = model.status().driftsThisSession;
    in.workspaceLive = model.workspaceLive();
    if (model.workspaceAddable()) in.addableLabel = model.workspaceAddable()->label;
    in.workspaceNotice = model.workspaceNote();
    in.witnessOn = witnessOn;
    return in;
}

Card card(const std::string& state, bool stallOffer, bool overtime)
{
    // Precedence is stuck, then recovering, then a stall offer, then overtime; for example, state
    // "stuck" with overtime set still gives the stuck card.
    if (state == "stuck") return Card::stuck;
    if (state == "recovering") return Card::recovering;
    if (stallOffer) return Card::stall;
    // Overtime shows the misestimated card only in a pausable or paused state.
    if (overtime && (Away::isPausable(state) || state == "paused")) return Card::misestimated;
    return Card::none;
}

int workspaceCount(const Active& active, const std::optional<PanelModel::WorkspaceLive>& live)
{
    // With a live workspace, the count is the planned names plus those added this session;
    // otherwise it is the expected apps plus sites, so 2 apps and 3 sites give 5.
    if (live) return static_cast<int>(SessionUI::workspaceNames(live->planned, live->addedThisSession).size());
    return static_cast<int>(active.expectedApps.size() + active.expectedSites.size());
}

namespace {

Pill sessionPlatePill(SessionControl control)
{
    switch (control) {
    case SessionControl::pause: return {control, "Pause", PillStyle::secondary};
    case SessionControl::resume: return {control, "Resume", PillStyle::primary};
    case SessionControl::stuck: return {control, "I\u2019m stuck", PillStyle::secondary};
    case SessionControl::end: break;
    }
    // End and any value the switch does not match both get the ghost End pill.
    return {control, "End", PillStyle::ghost};
}

Details sessionPlateDetails(const Inputs& in)
{
    const Active& a = in.active;
    Details d;
    d.doneWhen = a.definitionOfDone;
    // The witness line needs witnessing on, contract mode and a non-empty witness name.
    if (in.witnessOn && a.mode == "contract" && a.witness && !a.witness->empty()) d.witnessLine = *a.witness + " finds out how this goes.";
    d.contextLine = SessionUI::contextLine(a, in.workspaceLive ? &*in.workspaceLive : nullptr);
    // Editable only with a context line and a commitment id, which the plate's editor needs.
    d.contextEditable = d.contextLine && !a.commitmentId.empty();
    d.inspector = in.workspaceLive.has_value();
    return d;
}

} // namespace

Plate plate(const Inputs& in)
{
    const Active& a = in.active;
    Plate p;
    p.badge = SessionUI::pausedBadge(a);
    p.mode = a.mode;
    p.outcome = a.outcome;
    // The step line is hidden while stuck or recovering, the states that have their own card.
    p.stepLine = a.state != "stuck" && a.state != "recovering";
    if (in.workspaceLive && in.addableLabel) p.question = "Is " + *in.addableLabel + " part of the work?";
    p.notice = in.workspaceNotice;
    p.card = card(a.state, in.stallOffer, in.overtime);

    const auto split = SessionUI::controlSplit(a.state);
    // Pills appear when the state has quick controls or can be concluded; otherwise only
    // preparing, ready and starting get the phone line, and other states keep the default
    // controls.
    if (!split.quick.empty() || split.canConclude) {
        p.controls = Controls::pills;
        for (auto control : split.quick) p.pills.push_back(sessionPlatePill(control));
        p.finish = split.canConclude;
    } else if (a.state == "preparing" || a.state == "ready" || a.state == "starting") {
        p.controls = Controls::phoneLine;
    }

    const int hidden = in.workspaceLive ? static_cast<int>(in.workspaceLive->hidden.size()) : 0;
    p.summary = Copy::sessionDetailsSummary(workspaceCount(a, in.workspaceLive), hidden);
    // Zero drifts give the nothing-caught footer and a dim shield; one or more give the count and
    // the accent shield.
    p.footer = in.drifts < 1 ? kNothingCaught : Copy::driftsCaught(static_cast<int>(in.drifts));
    p.shield = in.drifts >= 1 ? Palette::Color::accentInk : Palette::Color::text4;
    p.details = sessionPlateDetails(in);
    return p;
}

Clock clock(const Active& active, WallTime now)
{
    Clock c;
    const auto live = SessionUI::liveClock(active, now);
    const bool paused = active.state == "paused";
    // An en dash stands in when there is no live reading.
    c.reading = live ? live->reading : "\u2013";
    // Paused wins over the live word, and "so far" is the fallback when there is no live clock.
    c.word = paused ? "paused" : live ? live->word : "so far";
    c.over = live && live->over;
    // Paused grey takes precedence over the overtime colour.
    c.ink = paused ? Palette::Color::text3 : c.over ? Palette::Color::overInk : Palette::Color::live;
    c.fraction = SessionUI::remainingFraction(active, now);
    c.timeIn = SessionUI::timeIn(active, now);
    if (const auto minutes = SessionUI::overtimeMinutes(active, now)) c.note = Copy::overtimeNote(*minutes);
    return c;
}

StepLine stepLine(const Active& active, bool completingMove, const std::optional<std::string>& moveNotice)
{
    StepLine line;
    line.busy = completingMove;
    line.notice = moveNotice;
    // Picks the move to show from the moves, the right-now move and the first action.
    line.standing = MoveLoop::standing(active.moves, active.rightNow, active.firstAction);
    if (line.standing) {
        line.label = line.standing->isRecovery ? "Right now" : "First move";
        line.kind = StepLine::Kind::standing;
        line.text = line.standing->text;
    } else if (!active.moves.empty()) {
        line.kind = StepLine::Kind::empty;
        // While a move is being completed, the working text replaces the empty line and the
        // next-step choice is hidden.
        line.text = completingMove ? kWorkingOut : MoveLoop::emptyLine(active.moves, active.actualStart);
        line.nextStep = !completingMove;
    }
    return line;
}

StuckCard stuckCard(const StuckFlow& flow, const Active& active)
{
    const auto& s = flow.state();
    // The selected chip and the coach section show only when the flow belongs to this session.
    const bool mine = flow.isMine(active);
    StuckCard c;
    for (auto reason : StuckReasons::allCases)
        c.chips.push_back({reason, std::string(StuckReasons::title(reason)), mine && s.reason == reason});
    // Chips and the note are locked while the coach is thinking or a move is being taken.
    c.chipsEnabled = !s.thinking && !s.taking;
    c.noteEnabled = c.chipsEnabled;
    if (flow.hasSomethingToAsk(active)) c.ask = flow.askTitle();
    c.askEnabled = flow.canAsk();
    if (mine && s.thinking) {
        c.coach = StuckCard::Coach::thinking;
    } else if (mine && s.move) {
        c.coach = StuckCard::Coach::move;
        c.move = s.move;
        c.offline = !s.move->fromCoach;
    }
    c.error = s.error;
    c.action = flow.actionTitle(active);
    c.actionEnabled = !s.taking && !s.streaming;
    return c;
}

// Resume stays enabled unless the flow is taking a move.
RecoveringCard recoveringCard(const StuckFlow::State& flow) { return {flow.error, !flow.taking}; }

std::optional<int> committedMinutes(const Active& active)
{
    if (!active.plannedStart || !active.plannedEnd) return std::nullopt;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*active.plannedEnd - *active.plannedStart).count();
    if (ms <= 0) return std::nullopt;
    // Rounds to the nearest minute: a span of 25 min 29 s gives 25 and 25 min 30 s gives 26. A
    // missing end or a span of zero or less gives no value.
    return static_cast<int>(std::round(static_cast<double>(ms) / 60000.0));
}

bool stuckHintDue(const MacStatus& status, PanelModel::Section section)
{
    using FirstSession::Hint;
    const auto& seen = status.guided.hintsSeen;
    // Due only in a guided first session on the Today section with a live session, after the
    // tidy-up hint was seen and before the stuck hint was.
    return status.guidedFirstSession && status.guided.isGuided() && status.session.active && section == PanelModel::Section::today &&
           seen.contains(Hint::tidyUp) && !seen.contains(Hint::stuck);
}

} // namespace SessionPlateLook
