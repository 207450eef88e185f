/*
 * Holds the stuck control's state and moves it through pick, ask and take, notifying subscribers
 * after each change. ask bumps a sequence number and hands the owner's stuckMove a streaming sink
 * and a completion that hold only a weak pointer. A callback arriving after the flow is gone,
 * after a newer ask, or after sessionChanged (which also bumps the number) therefore does nothing.
 * take sends the current reason and move to takeMove. On success it clears the session, reason,
 * move and note; on failure it keeps them and stores the error.
 */
#include "drift/StuckFlow.h"

#include "platform/Utf8Text.h"

void StuckFlow::setNote(std::string note)
{
    state_.note = std::move(note);
    changed();
}

void StuckFlow::sessionChanged()
{
    // Resetting the state alone would let a pending answer land. Bumping askSeq_ makes every
    // in-flight callback see a stale number and return.
    state_ = State{};
    ++askSeq_;
    changed();
}

bool StuckFlow::hasSomethingToAsk(const SessionView::Active& active) const
{
    // A picked reason counts only in the session it was picked for. Otherwise only a note with
    // non-whitespace text counts.
    if (isMine(active) && state_.reason) return true;
    return !Utf8Text::trimmed(state_.note).empty();
}

std::string StuckFlow::askTitle() const { return Utf8Text::trimmed(state_.note).empty() ? "Find my next move" : "Ask with this"; }

std::string StuckFlow::actionTitle(const SessionView::Active& active) const
{
    if (isMine(active) && state_.move) return state_.move->kind == RecoveryKind::move ? "Start on this" : "Pause the session";
    return "I\u2019ve got it, resume";
}

void StuckFlow::pick(StuckReason reason, const SessionView::Active& active)
{
    if (!canAsk()) return;
    // Picking for another session adopts it and drops the older move and error, but keeps the
    // note.
    if (!isMine(active)) {
        state_.sessionId = active.sessionId;
        state_.move.reset();
        state_.error.reset();
    }
    // Changing the reason discards a proposal made for the old one. Re-picking the same reason
    // keeps it.
    if (state_.reason != reason) state_.move.reset();
    state_.reason = reason;
    changed();
}

void StuckFlow::ask(std::optional<StuckReason> given, const SessionView::Active& active, const StuckMoves& actions)
{
    if (!canAsk()) return;
    // Precedence is the reason passed in, then the one picked for this session, else other.
    StuckReason reason = StuckReason::other;
    if (given) {
        reason = *given;
    } else if (isMine(active) && state_.reason) {
        reason = *state_.reason;
    }
    const std::string trimmed = Utf8Text::trimmed(state_.note);
    const std::optional<std::string> note = trimmed.empty() ? std::nullopt : std::optional(trimmed);
    const auto number = ++askSeq_;
    state_.sessionId = active.sessionId;
    state_.reason = reason;
    state_.move.reset();
    state_.error.reset();
    state_.thinking = true;
    state_.streaming = true;
    changed();
    if (!actions.stuckMove) return;

    const std::weak_ptr<StuckFlow> weak = weak_from_this();
    const std::string sessionId = active.sessionId;
    RecoveryStreamSink sink{[weak, number, sessionId](const std::string& text) {
        auto self = weak.lock();
        // Streamed text shows as a provisional move and ends thinking but not streaming. It is
        // dropped once the session id differs.
        if (!self || self->askSeq_ != number || self->state_.sessionId != sessionId) return;
        self->state_.move = RecoveryProposal{text, std::nullopt, RecoveryKind::move, true};
        self->state_.thinking = false;
        self->changed();
    }};
    actions.stuckMove(reason, note, sink, [weak, number, sessionId](RecoveryProposal proposal) {
        auto self = weak.lock();
        // The final answer clears both busy flags even for another session, so the flow can ask
        // again. Only the move is withheld.
        if (!self || self->askSeq_ != number) return;
        self->state_.thinking = false;
        self->state_.streaming = false;
        if (self->state_.sessionId == sessionId) self->state_.move = std::move(proposal);
        self->changed();
    });
}

void StuckFlow::take(const SessionView::Active& active, const StuckMoves& actions)
{
    if (state_.taking || state_.streaming) return;
    state_.taking = true;
    state_.error.reset();
    std::optional<StuckReason> reason;
    std::optional<std::string> suggestion;
    bool thenPause = false;
    // Outside its own session the flow sends no reason and no suggestion, and thenPause stays
    // false.
    if (isMine(active)) {
        reason = state_.reason;
        if (state_.move) {
            suggestion = state_.move->nextAction;
            thenPause = state_.move->kind == RecoveryKind::pause;
        }
    }
    changed();
    if (!actions.takeMove) return;
    actions.takeMove(reason, suggestion, thenPause, [weak = weak_from_this()](std::optional<std::string> error) {
        auto self = weak.lock();
        if (!self) return;
        self->state_.taking = false;
        if (error) {
            self->state_.error = std::move(error);
        } else {
            self->state_.sessionId.reset();
            self->state_.reason.reset();
            self->state_.move.reset();
            self->state_.note.clear();
        }
        self->changed();
    });
}
