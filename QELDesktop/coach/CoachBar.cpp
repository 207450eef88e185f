/*
 * Turns the coach model's state into a BarLayout: an ordered list of blocks plus the content each
 * block needs, and separately the card's width. The model overload of describe gathers the model's
 * derived values into Derived and hands them to the state overload. That overload reads only the
 * state, Derived and hasPanel, so it can be driven without a model. Blocks are appended in a fixed
 * order: composer, session slot, listening, prose, chips, pending act, results, away, scheduled,
 * proposals, prepare, then message. The order of the push_back calls is the order the bar shows
 * them.
 */
#include "coach/CoachBar.h"

#include "coach/AssistantModel.h"
#include "coach/AssistantWorkingCopy.h"
#include "kit/Copy.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

using Block = BarLayout::Block;
using Phase = InterventionCardModel::Phase;

// Strips spaces, tabs, CR and LF from both ends, e.g. "  Plan \n" gives "Plan". Empty or
// all-whitespace text gives an empty string.
std::string coachBarTrimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A proposal counts as complete only when title, definition of done and minimum progress each hold
// non-whitespace text. This gates the proposal actions and the finish-line note.
bool coachBarComplete(const ShapedProposal& p)
{
    return !coachBarTrimmed(p.title()).empty() && !coachBarTrimmed(p.definitionOfDone()).empty()
        && !coachBarTrimmed(p.minimumProgress()).empty();
}

// Words the confirm and decline buttons for the pending act's kind; all of them are disabled while
// busy. A batch is drawn as dangerous only when it is destructive, and the final branch covers
// every remaining act kind.
BarLayout::Act coachBarAct(const AssistantModel::PendingAct& pending, bool busy)
{
    BarLayout::Act a;
    a.question = pending.question();
    a.enabled = !busy;
    std::visit(
        [&a]<typename T>(const T& act) {
            if constexpr (std::is_same_v<T, AssistantModel::PendingAct::Delete>) {
                a.confirm = "Delete it", a.confirmDanger = true, a.decline = "Keep it", a.dangerBorder = true;
            } else if constexpr (std::is_same_v<T, AssistantModel::PendingAct::Edit>) {
                a.confirm = "Change it", a.decline = "Leave it";
            } else if constexpr (std::is_same_v<T, AssistantModel::PendingAct::Batch>) {
                a.confirm = "Go ahead", a.confirmDanger = act.destructive, a.decline = "Leave it", a.dangerBorder = act.destructive;
            } else {
                a.confirm = "Mark it done", a.decline = "Not yet";
            }
        },
        pending.act);
    return a;
}

// Joins the runs' text into one plain string, used as the prepare block's label.
std::string coachBarRunsText(const std::vector<NamedRun>& runs)
{
    std::string text;
    for (const auto& run : runs) text += run.text;
    return text;
}

} // namespace

BarLayout CoachBar::describe(const AssistantModel& model, bool hasPanel, bool sessionLive)
{
    const auto& s = model.state();
    Derived d;
    d.reply = model.typedLine();
    d.exceedsDayCapacity = model.exceedsDayCapacity();
    d.capacityLine = model.capacityLine();
    d.canRequestChange = model.canRequestChange();
    // Changed fields are only worked out for exactly one proposal, since only the single-proposal
    // card shows them.
    if (s.proposals.size() == 1) d.changedFields = model.changedFields(s.proposals.front());
    d.sourceText = model.sourceText();
    // A live session only changes the placeholder when the session slot is shown.
    d.sessionLive = hasPanel && sessionLive;
    return describe(s, d, hasPanel);
}

BarLayout CoachBar::describe(const AssistantModel::State& s, const Derived& d, bool hasPanel)
{
    BarLayout b;
    // Any of these four states puts its own answer on the bar in place of the composer.
    const bool answering = s.away || s.scheduled || s.workspaceAsk || s.prepare;
    const std::string& reply = d.reply;

    b.input = s.input;
    b.composerFocus = s.composerFocus;
    b.composer = AssistantComposerState::of({
        .thinking = s.phase == Phase::thinking,
        .listening = s.phase == Phase::listening,
        .busy = s.busy,
        .sent = s.sent,
        .input = s.input,
        .proposals = !s.proposals.empty(),
        .changesUsed = s.changesUsed,
        .placeholder = d.sessionLive ? BarLayout::kSessionPlaceholder : BarLayout::kPlaceholder,
    });
    if (!answering) b.blocks.push_back(Block::composer);
    if (hasPanel) b.blocks.push_back(Block::sessionSlot);
    if (s.phase == Phase::listening) {
        b.blocks.push_back(Block::listening);
        b.listening = {.level = s.level, .blind = s.usingFallback};
        b.listeningLine = true;
    }

    // The prose block is always present. Its kind is chosen in order: thinking first, then a typed
    // reply, then nothing when an act or proposals already speak, otherwise the disclaimer.
    b.blocks.push_back(Block::prose);
    auto& prose = b.prose;
    prose.reply = reply;
    if (s.phase == Phase::thinking) {
        prose.kind = BarLayout::Prose::Kind::thinking;
        prose.reasoning = s.reasoning;
        prose.thinkingPhrases = s.thinkingPhrases;
        // The timer appears from 3 seconds on: 2 shows nothing, 3 shows "3s".
        if (s.elapsed >= 3) prose.elapsed = std::to_string(s.elapsed) + "s";
        if (!s.working.isEmpty()) prose.working = Copy::assistantWorkingLines(s.working);
        prose.workingExpanded = s.workingExpanded;
    } else if (!reply.empty()) {
        prose.kind = BarLayout::Prose::Kind::reply;
    } else if (s.pendingAct || !s.proposals.empty()) {
        prose.kind = BarLayout::Prose::Kind::nothing;
    } else {
        prose.kind = BarLayout::Prose::Kind::disclaimer;
    }

    // Answer chips show only when nothing else is asking: no thinking, pending act, proposals or
    // answering state. They stay visible but disabled while busy, listening or transcribing.
    if (!s.coachOptions.empty() && s.phase != Phase::thinking && !s.pendingAct && s.proposals.empty() && !answering) {
        b.blocks.push_back(Block::answerChips);
        b.chips = {.options = s.coachOptions,
            .enabled = !s.busy && s.phase != Phase::listening && s.phase != Phase::transcribing};
    }
    if (s.pendingAct) {
        b.blocks.push_back(Block::pendingAct);
        b.act = coachBarAct(*s.pendingAct, s.busy);
    }
    if (!s.results.empty() || s.undoOffer) {
        b.blocks.push_back(Block::results);
        for (const auto& line : s.results) {
            // The kind is converted by value, so the two enumerations must keep matching values.
            b.results.lines.push_back({line.text, static_cast<BarLayout::ResultLine::Kind>(line.kind)});
        }
        // The results block also shows when there is only an undo offer and no lines.
        b.results.undo = s.undoOffer.has_value();
        b.results.enabled = !s.busy;
    }
    if (s.away) {
        b.blocks.push_back(Block::away);
        if (s.awayOver) b.away.overLine = "You are " + *s.awayOver + " over, and still going.";
    }
    if (s.scheduled) b.blocks.push_back(Block::scheduled);

    if (!s.proposals.empty()) {
        b.blocks.push_back(Block::proposals);
        auto& p = b.proposals;
        // One proposal shows as a full card with its changes and source. Several show as rows,
        // e.g. a 25-minute plan reads "25 min" and a proposal without minutes gets an empty
        // string.
        if (s.proposals.size() == 1) {
            p.card = s.proposals.front();
            p.changedFields = d.changedFields;
            p.source = d.sourceText;
            p.observed = s.observedTools;
        } else {
            for (const auto& proposal : s.proposals) {
                const auto minutes = proposal.plannedMinutes();
                p.rows.push_back({proposal.id, proposal.title(), minutes ? std::to_string(*minutes) + " min" : std::string()});
            }
        }
        p.changedNote = !s.changed.empty();
        const bool allComplete = std::all_of(s.proposals.begin(), s.proposals.end(), coachBarComplete);
        // Accepting needs not busy, every proposal complete and the day's capacity not exceeded.
        p.actionsEnabled = !s.busy && allComplete && !d.exceedsDayCapacity;
        p.dimmed = s.busy;
        // With 0 or 1 changes used the user may ask for a change; from 2 on only starting over is
        // offered, enabled whenever not busy and not thinking.
        if (s.changesUsed < 2) {
            p.change = BarLayout::Proposals::Change::changeIt;
            p.changeEnabled = d.canRequestChange;
        } else {
            p.change = BarLayout::Proposals::Change::startOver;
            p.changeEnabled = !s.busy && s.phase != Phase::thinking;
            p.startOverNote = true;
        }
        p.finishLineNote = !allComplete;
        p.capacityLine = d.capacityLine;
    }
    if (s.prepare) {
        b.blocks.push_back(Block::prepare);
        b.prepare.opening = Copy::coachPrepareOpeningRuns(s.prepare->opening);
        b.prepare.label = coachBarRunsText(b.prepare.opening);
        // The fixable line is added only when there is at least one fixable item.
        if (s.prepare->fixable >= 1) b.prepare.fixable = Copy::coachPrepareFixable(s.prepare->fixable);
        b.prepare.enabled = !s.busy;
    }
    // An error takes precedence over a hint; the bool marks the message as an error.
    if (s.error) {
        b.blocks.push_back(Block::message);
        b.message = {*s.error, true};
    } else if (!s.hint.empty()) {
        b.blocks.push_back(Block::message);
        b.message = {s.hint, false};
    }
    return b;
}

BarGeometry::Surface BarGeometry::surface(const AssistantModel& model, double textScale)
{
    Surface s;
    s.uninvited = model.isUninvitedAsk();
    const auto drift = model.drift();
    // Firm only applies to an uninvited ask with a drift present whose offer is firm.
    s.firm = s.uninvited && drift && drift->offer.firm;
    const double base = !s.uninvited ? 620 : s.firm ? 480 : 360;
    // The width is scaled and then rounded, e.g. a firm card at scale 1.25 is 480 × 1.25 = 600,
    // and the bar at 1.15 is 713.
    s.width = std::round(base * textScale);
    return s;
}
