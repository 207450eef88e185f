// The drift card inside the coach card, the scheduled item and the line
// after a start.
#include "coach/AssistantModel.h"

#include "coach/CoachLines.h"
#include "kit/Copy.h"
#include "kit/Tone.h"
#include "platform/Utf8Text.h"

namespace {

// Drives three moments of the coach card: a scheduled item coming due and being started, the
// report of any start's outcome, and the drift card with its answers. `announce` opens the card
// and keeps the item so `startScheduled` can start it later, and the start's callback feeds
// `report`. `announceDrift` clears almost all card state before showing the offer. `driftChoose`
// then records one answer, which may open an always-offer that `answerAlways` writes.
// Alternatively, a talked drift is closed by `landDriftTurn` when a turn comes back done without
// proposals. State changes are followed by `changed()` so the view redraws.
constexpr Seconds kScheduledBeat{18.0};
// How long an answered drift card stays before dismissing. This is also the delay after an
// always-write is acknowledged.
constexpr Seconds kDriftAnswered{5.0};
// A longer stay used when an always-offer is shown. It also bounds how long the card waits on an
// always-write.
constexpr Seconds kDriftAlwaysOffered{12.0};
// How long the card stays after a talked drift lands through `landDriftTurn`.
constexpr Seconds kDriftLanded{7.0};
// Dismiss delay for the start outcome that is neither decide, failed nor started.
constexpr Seconds kWindowBeat{5.0};

} // namespace

// ---------------------------------------------------------------- scheduled item, start report

void AssistantModel::announce(Scheduler::Due due)
{
    // For example, `at` "9:30" and title "Review" give "9:30. Review is up."
    open(Opening::scheduled, due.at + ". " + due.title + " is up.");
    // Kept so `startScheduled` can read its commitment id.
    state_.scheduled = std::move(due);
    // A beat clock of `kScheduledBeat` is armed after the item is announced.
    arm(kScheduledBeat, ClockKind::beat);
    changed();
}

void AssistantModel::startScheduled()
{
    // Nothing happens when no item is announced or it was already started.
    if (!state_.scheduled) return;
    // The id is copied out before the reset, because the reset destroys the optional's content.
    const auto id = state_.scheduled->commitmentId;
    state_.scheduled.reset();
    state_.phase = Phase::settled;
    changed();
    // No length or launch choice is passed. A successful start is announced and the card dismisses
    // 2 seconds later.
    actions_.start(id, std::nullopt, std::nullopt,
        lifetime_.guard([this](StartOutcome outcome) { report(outcome, true, Seconds{2.0}); }));
}

void AssistantModel::report(const StartOutcome& outcome, bool sayOnSuccess, Seconds dismissAfter)
{
    // Decide shows the prepare card, Failed shows its message, and Started says it is running. Any
    // other alternative says prepare is open.
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, StartOutcome::Decide>) {
                state_.phase = Phase::settled;
                state_.prepare = value.prepare;
            } else if constexpr (std::is_same_v<T, StartOutcome::Failed>) {
                state_.error = value.message;
            } else if constexpr (std::is_same_v<T, StartOutcome::Started>) {
                // When the caller asked for silence, the lambda returns early, but `changed()`
                // below still runs.
                if (!sayOnSuccess) return;
                type("Running. Your distractions are blocked.");
                scheduleDismiss(dismissAfter);
            } else {
                type("Prepare is open in Zelkor. Nothing has started yet.");
                scheduleDismiss(kWindowBeat);
            }
        },
        outcome.value);
    changed();
}

// ---------------------------------------------------------------- the drift card

void AssistantModel::announceDrift(DriftOffer offer, std::string label, const std::string& carrying)
{
    // The drift card replaces whatever the card showed, so every pending ask, proposal, error and
    // listening session is cleared first.
    park();
    cancelClock();
    state_.ack.reset();
    state_.prepare.reset();
    state_.proposals.clear();
    proposalItemIds_.clear();
    state_.observedTools.clear();
    state_.error.reset();
    state_.busy = false;
    state_.level = 0;
    state_.scheduled.reset();
    state_.away.reset();
    state_.workspaceAsk.reset();
    workspaceAskAt_.reset();
    state_.overAsk.reset();
    state_.guidedNote.reset();
    state_.stillThere = false;
    state_.awayOver.reset();
    cancelListening();
    state_.usingFallback = false;

    // If the carried words are non-empty, the card opens in the speaking phase with them in the
    // composer. Otherwise it opens settled with no hint.
    const auto text = Utf8Text::trimmed(carrying);
    state_.catchHint.clear();
    driftSubjectLabel_ = std::move(label);
    // The line is built before the offer is moved into `state_` on the next line.
    const auto line = Tone::driftLine(offer.title, offer.body);
    // The second field is true exactly when carried text is non-empty. The remaining fields start
    // false and empty.
    state_.drift = DriftBeat{std::move(offer), !text.empty(), false, false, std::nullopt, std::nullopt};
    setInput(text);
    // Dictation heard later is appended after the carried words, because `heard` joins onto
    // `typedBefore_`.
    typedBefore_ = text;
    state_.phase = text.empty() ? Phase::settled : Phase::speaking;
    state_.hint = text.empty() ? "" : kDriftTalkHint;
    type(line);
    changed();
}

void AssistantModel::driftChoose(DriftChoice::Kind kind)
{
    if (!state_.drift || state_.drift->answered) return; // the monitor hears each answer once
    auto& beat = *state_.drift;
    using Kind = DriftChoice::Kind;
    // Talk does not answer the drift. It opens the composer and tells the actions that talk began,
    // so the drift can still be answered later.
    if (kind == Kind::talk) {
        beat.talking = true;
        state_.phase = Phase::speaking;
        state_.hint = kDriftTalkHint;
        changed();
        actions_.driftTalkBegan();
        actions_.driftActivity();
        return;
    }
    // When the offer has a confirm step, the first `need` only shows the confirm line. A second
    // `need` finds `confirming` set and falls through to the answer.
    if (kind == Kind::need && beat.offer.confirm && !beat.confirming) {
        beat.confirming = true;
        type(Tone::driftLine(beat.offer.confirm->title, beat.offer.confirm->body));
        changed();
        actions_.driftTalkBegan();
        return;
    }
    beat.answered = true;
    beat.answeredKind = kind;
    const auto& page = beat.offer.page;
    // An always-offer is asked for only on `need`, or on `forWork` when the offer has no page
    // scope.
    if (kind == Kind::need || (kind == Kind::forWork && !page)) beat.always = actions_.alwaysOffer(kind);
    // Whether an offer came back decides the dismiss delay: 12 seconds with one, 5 without.
    const bool offered = beat.always.has_value();
    settleDriftComposer();

    const auto& label = driftSubjectLabel_;
    switch (kind) {
    case Kind::need:
    case Kind::forWorkSite: type(Copy::driftNeedAck(label)); break;
    // With a page scope, the ack names the page and says whether it is a video. Without one, it
    // matches the need ack.
    case Kind::forWork: type(page ? Copy::driftPageAck(label, *page == DriftOffer::PageScope::video) : Copy::driftNeedAck(label)); break;
    case Kind::breakTime: type(Copy::driftBreakAck(label)); break;
    case Kind::back:
    case Kind::reject:
    case Kind::talk: type("Back to it."); break;
    }
    scheduleDismiss(offered ? kDriftAlwaysOffered : kDriftAnswered);
    changed();
    // The actions hear the choice after the card has updated.
    actions_.driftChoice(kind);
}

void AssistantModel::answerAlways(bool always)
{
    // Runs only on an answered drift that still holds an always-offer, and never while a write is
    // in flight.
    if (!state_.drift || !state_.drift->answered || !state_.drift->always || state_.busy) return;
    // The offer is copied, then cleared, so a second tap cannot write it twice.
    const auto offer = *state_.drift->always;
    state_.drift->always.reset();
    state_.busy = true;
    // The card does not wait for ever if the write never answers.
    scheduleDismiss(kDriftAlwaysOffered);
    changed();
    // An empty bundle is sent as no bundle.
    actions_.alwaysWrite(offer.subject, offer.bundle.empty() ? std::nullopt : std::optional(offer.bundle), always,
        lifetime_.guard([this, always, label = offer.label](AlwaysAllow::WriteResult result) {
            state_.busy = false;
            // If the drift card was cleared meanwhile, only `busy` is reset and no line is typed.
            if (state_.drift) {
                type(CoachLines::alwaysAck(result, always, label));
                scheduleDismiss(kDriftAnswered);
            }
            changed();
        }));
}

// The drift is answered: the composer and the microphone close.
void AssistantModel::settleDriftComposer()
{
    // This does not call `changed()`; each caller does so after typing its own line.
    state_.phase = Phase::settled;
    state_.hint.clear();
    setInput({});
    typedBefore_.clear();
    cancelListening();
    state_.usingFallback = false;
    state_.level = 0;
}

bool AssistantModel::landDriftTurn(const AssistantTurnResult& result)
{
    // Returns false unless a talked drift gets a finished turn with no proposals, which lets the
    // caller go on handling the reply.
    if (!state_.drift || !state_.drift->talking || !result.done || !result.proposals.empty()) return false;
    state_.drift->answered = true;
    settleDriftComposer();
    const auto said = Utf8Text::trimmed(result.say);
    // An empty reply still closes the drift, with "Noted."
    type(said.empty() ? "Noted." : said);
    scheduleDismiss(kDriftLanded);
    changed();
    return true;
}
