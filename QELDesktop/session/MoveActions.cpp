/*
 * Carries the session's move actions: asking the AI for a recovery when stuck or for a next move,
 * recording a taken move, and marking a move done. Each gets a session token through withToken,
 * which answers on the main queue; AI calls send a JSON snapshot of the live session, and move
 * edits go through supa_->mutateMoves with a MoveLoop transform of the stored moves. A recovery
 * can stream, and liveRecoveryStream_ holds the current stream, which a newer request cancels.
 * Callbacks hold the object weakly.
 */
#include "session/MoveActions.h"

#include "backend/SupabaseClient.h"
#include "platform/HookCall.h"
#include "platform/Utf8Text.h"
#include "records/MoveLoop.h"
#include "session/SessionController.h"
#include "session/SessionUI.h"
#include "store/ZelkorDidLog.h"

#include <algorithm>

using HookCall::call;
using nlohmann::json;

namespace {

// Whole minutes, truncated: 59.9 s or any negative time gives 0, 150 s gives 2.
std::int64_t wholeMinutes(double seconds) { return seconds < 60 ? 0 : std::int64_t(seconds / 60); }

template <typename T>
std::vector<T> lastOf(const std::vector<T>& items, std::size_t count)
{
    // Keeps the last `count` items in order: five items with a count of 3 keep the third to the
    // fifth.
    return items.size() <= count ? items : std::vector<T>(items.end() - std::ptrdiff_t(count), items.end());
}

// Adds only present or non-empty fields, so absent ones are left out of the snapshot rather than
// sent empty.
void putCommon(json& snapshot, const SessionView::Active& s, const std::optional<json>& focus)
{
    if (s.definitionOfDone) snapshot["definitionOfDone"] = *s.definitionOfDone;
    if (s.minimumProgress) snapshot["minimumProgress"] = *s.minimumProgress;
    if (s.plannedMinutes) snapshot["plannedMinutes"] = *s.plannedMinutes;
    if (!s.expectedApps.empty()) snapshot["expectedApps"] = s.expectedApps;
    if (!s.expectedSites.empty()) snapshot["expectedWebsites"] = s.expectedSites;
    if (focus) snapshot["focus"] = *focus;
}

} // namespace

MoveActions::MoveActions(std::shared_ptr<SupabaseClient> supa, std::shared_ptr<SessionController> controller, ZelkorDidLog& did, MainQueue& queue,
    const Clock& clock)
    : supa_(std::move(supa)), controller_(std::move(controller)), did_(did), queue_(queue), clock_(clock)
{
}

std::optional<SessionView::Active> MoveActions::live() const { return hooks.live ? hooks.live() : std::nullopt; }

// Without a token provider `none` is posted rather than called, so either way the answer comes on
// a later turn of the main queue.
void MoveActions::withToken(std::function<void()> none, std::function<void(MoveActions&, const std::string&)> body)
{
    if (!tokenProvider) {
        queue_.post(std::move(none));
        return;
    }
    tokenProvider([weak = weak_from_this(), &queue = queue_, none = std::move(none), body = std::move(body)](std::optional<std::string> token) {
        queue.post([weak, none, body, token] {
            auto self = weak.lock();
            // A missing token, or this object being gone, runs `none`.
            if (!self || !token) return none();
            body(*self, *token);
        });
    });
}

// The coach's words for the reasons (not the session event's).
std::string_view MoveActions::category(StuckReason reason) { return StuckReasons::rawValue(reason); }

json MoveActions::recoverySnapshot(const SessionView::Active& s, StuckReason reason, const std::optional<std::string>& note,
    const std::optional<json>& focus, WallTime now)
{
    json snapshot = {{"outcome", s.outcome}, {"category", category(reason)}, {"mode", s.mode}};
    putCommon(snapshot, s, focus);
    if (s.firstAction) snapshot["firstAction"] = *s.firstAction;
    if (note) {
        const std::string trimmed = Utf8Text::trimmed(*note);
        // A note that trims to nothing is left out; a longer one is cut to kNoteLimit.
        if (!trimmed.empty()) snapshot["note"] = Utf8Text::prefix(trimmed, kNoteLimit);
    }
    if (s.actualStart) {
        double paused = 0;
        // Each pause counts until its resume, or until now while open; a resume before its start
        // counts zero. Started 30 minutes ago with one 5-minute pause gives 25.
        for (const auto& pause : s.pauses) paused += std::max(0.0, Seconds(pause.resumedAt.value_or(now) - pause.at).count());
        snapshot["elapsedMinutes"] = wholeMinutes(Seconds(now - *s.actualStart).count() - paused);
    }
    if (!s.priorMoves.empty()) {
        // Only the last kSuggestedKept earlier moves are sent, but moveNumber counts them all plus
        // this one: 4 prior moves give 5.
        snapshot["alreadySuggested"] = lastOf(s.priorMoves, kSuggestedKept);
        snapshot["moveNumber"] = s.priorMoves.size() + 1;
    }
    if (!s.likelyBlockers.empty()) snapshot["likelyBlockers"] = s.likelyBlockers;
    if (!s.knownDistractions.empty()) snapshot["knownDistractions"] = s.knownDistractions;
    return snapshot;
}

json MoveActions::nextMoveSnapshot(const SessionView::Active& s, const std::vector<std::string>& done, const std::optional<json>& focus, WallTime now)
{
    json snapshot = {{"outcome", s.outcome}, {"mode", s.mode}};
    putCommon(snapshot, s, focus);
    // Elapsed time here comes from SessionUI's active milliseconds rather than the pause sum
    // above, then is truncated to minutes.
    if (s.actualStart) snapshot["elapsedMinutes"] = wholeMinutes(SessionUI::activeElapsedMs(s, now) / 1000.0);
    if (!done.empty()) snapshot["completedMoves"] = lastOf(done, kCompletedKept);
    return snapshot;
}

// ---------------------------------------------------------------- Stuck

void MoveActions::stuckMove(StuckReason reason, const std::optional<std::string>& note, std::optional<RecoveryStreamSink> sink,
    std::function<void(RecoveryProposal)> completion)
{
    // Built first, so every early exit and failure below answers with it.
    const RecoveryProposal fallback = RecoveryProposal::fallback(reason);
    const auto session = live();
    // With AI off or no live session the fallback is answered at once, without asking for a token.
    if (!(hooks.aiEnabled && hooks.aiEnabled()) || !session) return completion(fallback);
    const json snapshot = recoverySnapshot(*session, reason, note, hooks.liveFocus ? hooks.liveFocus() : std::nullopt, clock_.now());
    withToken([completion, fallback] { completion(fallback); },
        [snapshot, reason, sink = std::move(sink), completion](MoveActions& self, const std::string& token) {
            // Streams only when the caller gave a sink and an openStream hook exists; otherwise
            // one plain request.
            if (sink && self.hooks.openStream) return self.streamRecovery(snapshot, reason, token, *sink, completion);
            self.askRecovery(snapshot, reason, token, completion);
        });
}

void MoveActions::askRecovery(const json& snapshot, StuckReason reason, const std::string& token, std::function<void(RecoveryProposal)> completion)
{
    supa_->callQelAI("recovery", snapshot, token, [reason, completion = std::move(completion)](SupabaseClient::BytesResult result) {
        // A failed call or an answer that doesn't parse gives the fallback for the same reason.
        const auto proposal = result.ok() ? RecoveryProposal::parse(result.value(), reason) : std::nullopt;
        completion(proposal.value_or(RecoveryProposal::fallback(reason)));
    });
}

// One answer per request, whatever the stream does: its state is shared by
// the event handler and the replacement of the stream by a newer request.
void MoveActions::streamRecovery(const json& snapshot, StuckReason reason, const std::string& token, RecoveryStreamSink sink,
    std::function<void(RecoveryProposal)> completion)
{
    // said: a say event reached the sink; finished: the one answer has been given.
    struct Request {
        bool said = false;
        bool finished = false;
    };
    auto request = std::make_shared<Request>();
    auto unavailable = [weak = weak_from_this(), request, snapshot, reason, token, completion]() {
        if (request->finished) return;
        request->finished = true;
        auto self = weak.lock();
        // Nothing was shown yet: the same request, unstreamed.
        if (!request->said && self) return self->askRecovery(snapshot, reason, token, completion);
        // Once text was shown, or the object is gone, the fallback ends the request.
        completion(RecoveryProposal::fallback(reason));
    };
    auto onEvent = [request, sink, reason, completion, unavailable](const CoachStream::Event& event) {
        if (request->finished) return;
        switch (event.kind) {
        case CoachStream::Event::Kind::say:
            request->said = true;
            call(sink.move, event.text);
            break;
        case CoachStream::Event::Kind::done:
            request->finished = true;
            // A done event whose text doesn't parse gives the fallback.
            completion(RecoveryProposal::parse(event.text, reason).value_or(RecoveryProposal::fallback(reason)));
            break;
        case CoachStream::Event::Kind::unavailable: unavailable(); break;
        case CoachStream::Event::Kind::other: break;
        }
    };
    // Only one recovery stream is kept; a newer request cancels the one running.
    if (liveRecoveryStream_) {
        liveRecoveryStream_->cancel();
        liveRecoveryStream_.reset();
    }
    const auto httpRequest = supa_->qelAIStreamRequest("recovery", snapshot, token);
    // No built request, or no stream opened, goes to unavailable, which asks again unstreamed
    // while nothing was said.
    if (httpRequest) liveRecoveryStream_ = hooks.openStream(*httpRequest, onEvent);
    if (!liveRecoveryStream_) unavailable();
}

// ---------------------------------------------------------------- Take and accept

void MoveActions::takeMove(std::optional<StuckReason> reason, const std::optional<std::string>& text, bool thenPause, Notice completion)
{
    const auto session = live();
    // No live session: answered with no error text.
    if (!session) return completion(std::nullopt);
    // Taken before recording, so a pause note carries the moment of the action.
    const WallTime at = clock_.now();
    controller_->recover(session->sessionId, reason, text, thenPause,
        [weak = weak_from_this(), text, thenPause, at, commitmentId = session->commitmentId, firstAction = session->firstAction,
            completion = std::move(completion)](bool recorded) {
            // A failed record answers kTakeFailed and skips the note and the move write.
            if (!recorded) return completion(std::string(kTakeFailed));
            // The caller is answered before the follow-up steps, which go on only while this
            // object exists.
            completion(std::nullopt);
            auto self = weak.lock();
            if (!self) return;
            // Taking a move and then pausing notes the pause in the log and adds no move.
            if (thenPause) return self->did_.note(ZelkorDid::Kind::pausedByUser, std::nullopt, at);
            self->acceptMove(text, commitmentId, firstAction);
        });
}

void MoveActions::acceptMove(const std::optional<std::string>& text, const std::string& commitmentId, const std::optional<std::string>& firstAction)
{
    const std::string trimmed = Utf8Text::trimmed(text.value_or(""));
    // Blank text or no commitment adds nothing.
    if (trimmed.empty() || commitmentId.empty()) return;
    // With no token the insert is dropped without any answer.
    withToken([] {}, [trimmed, commitmentId, firstAction](MoveActions& self, const std::string& token) {
        // The first action is passed as the seed; only an ok write refreshes the reader.
        self.supa_->mutateMoves(commitmentId, token, firstAction,
            [trimmed, &clock = self.clock_](std::vector<Move> moves) { return MoveLoop::inserting(trimmed, std::move(moves), clock.now()); },
            [weak = self.weak_from_this()](std::optional<std::vector<Move>>, SupabaseClient::CommitmentWrite result) {
                auto self = weak.lock();
                if (self && result == SupabaseClient::CommitmentWrite::ok) call(self->hooks.refreshReaderSoon);
            });
    });
}

// ---------------------------------------------------------------- Complete

void MoveActions::completeMove(const std::optional<std::string>& moveId, const std::string& text, Notice completion)
{
    const auto session = live();
    // No live session or no commitment: answered with no error text.
    if (!session || session->commitmentId.empty()) return completion(std::nullopt);
    withToken([completion] { completion(std::string(kCompleteFailed)); },
        [moveId, text, commitmentId = session->commitmentId, completion](MoveActions& self, const std::string& token) {
            // Seeding with the standing text lets a step that was only the
            // first action or a suggestion be created and finished at once.
            self.supa_->mutateMoves(commitmentId, token, text,
                [moveId, &clock = self.clock_](std::vector<Move> moves) {
                    // A given id is marked done; without one the current move is, and with no
                    // current move the list goes back unchanged.
                    if (moveId) return MoveLoop::markDone(*moveId, std::move(moves), clock.now());
                    const auto current = MoveLoop::current(moves);
                    if (!current) return moves;
                    return MoveLoop::markDone(current->id, std::move(moves), clock.now());
                },
                [weak = self.weak_from_this(), completion](std::optional<std::vector<Move>> moves, SupabaseClient::CommitmentWrite result) {
                    // A failed write, or one that returns no moves, answers kCompleteFailed.
                    if (result != SupabaseClient::CommitmentWrite::ok || !moves) return completion(std::string(kCompleteFailed));
                    auto self = weak.lock();
                    if (self) call(self->hooks.refreshReaderSoon);
                    completion(std::nullopt);
                    // The coach's dismissal is armed only after the caller has been answered.
                    if (self) call(self->hooks.armCoachDismissAfterAct);
                });
        });
}

// ---------------------------------------------------------------- Next

void MoveActions::askNextMove(Notice completion)
{
    const auto session = live();
    if (!session || session->commitmentId.empty()) return completion(std::nullopt);
    // The done moves are read from the live session when the request is made.
    const auto done = MoveLoop::done(session->moves);
    withToken([completion] { completion(std::string(kNextFailed)); },
        [commitmentId = session->commitmentId, done, completion](MoveActions& self, const std::string& token) {
            self.nextMove(commitmentId, done, token, completion);
        });
}

void MoveActions::nextMove(const std::string& commitmentId, const std::vector<std::string>& done, const std::string& token, Notice completion)
{
    // The session is read again after the token arrives; if it has gone, or AI is off, the answer
    // carries no error text.
    const auto session = live();
    if (!(hooks.aiEnabled && hooks.aiEnabled()) || !session) return completion(std::nullopt);
    const json snapshot = nextMoveSnapshot(*session, done, hooks.liveFocus ? hooks.liveFocus() : std::nullopt, clock_.now());
    supa_->callQelAI("next_move", snapshot, token,
        [weak = weak_from_this(), commitmentId, token, completion = std::move(completion)](SupabaseClient::BytesResult result) {
            auto self = weak.lock();
            if (!self) return;
            // A missing or unknown kind counts as a move.
            const auto proposal = result.ok() ? RecoveryProposal::parse(result.value(), StuckReason::other) : std::nullopt;
            // A proposal with a blank next action answers kNextFailed.
            if (!proposal || Utf8Text::trimmed(proposal->nextAction).empty()) return completion(std::string(kNextFailed));
            // A pause proposal is handed back as text and not stored as a move.
            if (proposal->kind == RecoveryKind::pause) return completion(proposal->nextAction);
            // Other proposals are appended with no seed; the reader is refreshed whatever the
            // write's result.
            self->supa_->mutateMoves(commitmentId, token, std::nullopt,
                [action = proposal->nextAction, &clock = self->clock_](std::vector<Move> moves) {
                    return MoveLoop::appending(action, std::move(moves), clock.now());
                },
                [weak, completion](std::optional<std::vector<Move>>, SupabaseClient::CommitmentWrite write) {
                    if (auto self = weak.lock()) call(self->hooks.refreshReaderSoon);
                    completion(write == SupabaseClient::CommitmentWrite::ok ? std::nullopt : std::optional<std::string>(kNextFailed));
                });
        });
}
