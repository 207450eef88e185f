/*
 * Commands (author, complete, recover) build event JSON, announce the implied state through
 * onWillAuthor, then go authorEvents → withToken → send. send reserves sequence numbers through
 * reserveSeqs, which uses the macSeq_ cache or reads the highest number with fetchMaxSeq, and
 * posts every event in one "apply_events" call. If that call fails, authorEventsDirect inserts the
 * same rows one at a time, retrying each row once. Every failure funnels through failed, which
 * fires onFailed, onError and then the completion. start takes a separate path through
 * "start_session" and may hand a refusal to onSessionAlreadyLive.
 */
#include "session/SessionController.h"

#include "backend/SupabaseClient.h"
#include "platform/HookCall.h"
#include "platform/StrictJson.h"
#include "platform/UnixTime.h"
#include "platform/Utf8Text.h"
#include "platform/Uuid.h"
#include "session/StartRefusal.h"

using nlohmann::json;

namespace {

constexpr const char* kSignedOutControl = "You’re signed out. Sign in to control the session.";
constexpr const char* kSignedOutStart = "You’re signed out. Sign in to start a session.";
constexpr const char* kUnreachable = "Couldn’t reach Zelkor. Check your connection and try again.";
constexpr const char* kStartFailed = "Couldn’t start the session. If one is already open, finish it first.";

// Applied by Utf8Text::prefix to the trimmed recovery suggestion before it is put on the wire.
constexpr std::size_t kSuggestionLimit = 200; // characters
// The highest-number read is asked this many times before a command gives up.
constexpr int kSeqReadAttempts = 2;

using HookCall::call;

} // namespace

SessionController::SessionController(std::shared_ptr<SupabaseClient> supa, MainQueue& queue, const Clock& clock)
    : supa_(std::move(supa))
    , queue_(queue)
    , clock_(clock)
{
}

// The stored value is base + count after each reservation, so it is the last number handed out,
// not the next free one.
std::optional<std::int64_t> SessionController::reservedSeq(const std::string& sessionId) const
{
    const auto it = macSeq_.find(sessionId);
    if (it == macSeq_.end()) return std::nullopt;
    return it->second;
}

// The weak pointer lets a late token answer do nothing once the controller is gone, and posting to
// the main queue keeps the callback on the main thread whichever thread the provider answers on.
void SessionController::withToken(std::function<void(SessionController&, std::optional<std::string>)> then)
{
    // The provider may answer on any thread; everything here runs on the
    // main queue.
    tokenProvider([weak = weak_from_this(), &queue = queue_, then = std::move(then)](std::optional<std::string> token) mutable {
        queue.post([weak, token = std::move(token), then = std::move(then)]() mutable {
            if (auto self = weak.lock()) then(*self, std::move(token));
        });
    });
}

void SessionController::author(SessionControl control, const std::string& sessionId, const std::string& state, Completion completion)
{
    // Checked before onWillAuthor, so a refused control shows no optimistic state and sends
    // nothing.
    if (!SessionControls::isAllowed(control, state)) {
        if (completion) completion(false);
        return;
    }
    const std::string implied(SessionControls::impliedState(control));
    call(onWillAuthor, sessionId, implied);
    authorEvents({json{{"type", SessionControls::eventType(control)}}}, sessionId, implied, std::move(completion));
}

void SessionController::complete(const std::string& sessionId, const std::string& outcome, Completion completion)
{
    // Ending and finishing go together: end_session first, then complete with the outcome,
    // numbered consecutively in one batch.
    std::vector<json> events{json{{"type", "end_session"}}, json{{"type", "complete"}, {"outcome", outcome}}};
    call(onWillAuthor, sessionId, std::string("completing"));
    authorEvents(std::move(events), sessionId, "completing", std::move(completion));
}

void SessionController::recover(const std::string& sessionId, std::optional<StuckReason> reason, const std::optional<std::string>& suggestion,
    bool thenPause, Completion completion)
{
    // The recovery's id and timestamp are made here on the device; the event itself gets its own
    // "at" later in send.
    json recovery = {
        {"id", "rec_mac_" + Uuid::random()},
        {"at", UnixTime::milliseconds(clock_.now())},
        {"action", "clarify"},
        {"outcome", "resumed"},
    };
    if (reason) recovery["stuckCategory"] = StuckReasons::wireWord(*reason);
    if (suggestion) {
        const std::string trimmed = Utf8Text::trimmed(*suggestion);
        // A suggestion that is empty after trimming is left out entirely rather than sent as an
        // empty string.
        if (!trimmed.empty()) recovery["generatedSuggestion"] = Utf8Text::prefix(trimmed, kSuggestionLimit);
    }
    // Clarify then resume brings the session back to "active"; the optional pause appended after
    // them moves the implied state to "paused".
    std::vector<json> events{json{{"type", "clarify_action"}, {"recovery", std::move(recovery)}}, json{{"type", "context_resumed"}}};
    std::string implied = "active";
    if (thenPause) {
        events.push_back(json{{"type", "pause"}});
        implied = "paused";
    }
    call(onWillAuthor, sessionId, implied);
    authorEvents(std::move(events), sessionId, implied, std::move(completion));
}

void SessionController::warm(const std::string& sessionId)
{
    // Nothing to learn when the number is already cached. Warming reserves zero numbers, so it
    // only records the highest number in macSeq_.
    if (macSeq_.count(sessionId) || !tokenProvider) return;
    withToken([sessionId](SessionController& self, std::optional<std::string> token) {
        if (!token) return;
        self.reserveSeqs(sessionId, 0, *token, [](std::optional<std::int64_t>) {});
    });
}

void SessionController::authorEvents(std::vector<json> events, const std::string& sessionId, const std::string& optimisticState, Completion completion)
{
    // Without a token provider it returns at once, and neither a hook nor the completion is
    // called.
    if (!tokenProvider) return;
    withToken([events = std::move(events), sessionId, optimisticState, completion = std::move(completion)](SessionController& self,
                  std::optional<std::string> token) mutable {
        if (!token) {
            self.failed(sessionId, kSignedOutControl, completion);
            return;
        }
        self.send(std::move(events), sessionId, optimisticState, *token, std::move(completion));
    });
}

void SessionController::send(std::vector<json> events, const std::string& sessionId, const std::string& optimisticState, const std::string& token,
    Completion completion)
{
    const int count = int(events.size());
    reserveSeqs(sessionId, count, token,
        [weak = weak_from_this(), events = std::move(events), sessionId, optimisticState, token, completion = std::move(completion)](
            std::optional<std::int64_t> base) mutable {
            auto self = weak.lock();
            if (!self) return;
            if (!base) {
                // Numbering without knowing this device's highest number
                // could reuse one.
                self->failed(sessionId, kUnreachable, completion);
                return;
            }
            const std::int64_t atMs = UnixTime::milliseconds(self->clock_.now());
            std::vector<Row> rows;
            json wireRows = json::array();
            for (std::size_t i = 0; i < events.size(); ++i) {
                // Each event is stamped one millisecond after the previous one and numbered one
                // above it. With atMs 1000 and base 7, three events get at 1000, 1001, 1002 and
                // seq 8, 9, 10.
                const std::int64_t at = atMs + std::int64_t(i);
                json event = std::move(events[i]);
                event["at"] = at;
                Row row{"sev_mac_" + Uuid::random(), *base + std::int64_t(i) + 1, event, at};
                wireRows.push_back({{"id", row.id}, {"seq", row.seq}, {"device", "mac"}, {"at", at}, {"event", event}});
                rows.push_back(std::move(row));
            }
            self->supa_->callBrain("apply_events", {{"sessionId", sessionId}, {"events", std::move(wireRows)}}, token,
                [weak, rows = std::move(rows), sessionId, optimisticState, token, completion = std::move(completion)](
                    SupabaseClient::BytesResult result) mutable {
                    auto self = weak.lock();
                    if (!self) return;
                    // On failure the same rows, with the same ids, numbers and times, are written
                    // one by one, starting at row 0 with no retry used yet.
                    if (!result.ok()) {
                        self->authorEventsDirect(std::move(rows), 0, false, sessionId, optimisticState, token, std::move(completion));
                        return;
                    }
                    // The server's "state" string wins when the reply carries one; otherwise the
                    // optimistic state is shown.
                    std::string state = optimisticState;
                    if (const auto reply = StrictJson::parse(result.value()); reply && reply->is_object()) {
                        if (const auto it = reply->find("state"); it != reply->end() && it->is_string()) state = it->get<std::string>();
                    }
                    call(self->onAuthored, sessionId, state);
                    if (completion) completion(true);
                });
        });
}

void SessionController::reserveSeqs(const std::string& sessionId, int count, const std::string& token, std::function<void(std::optional<std::int64_t>)> then)
{
    // Cached path: with 10 stored and count 2, then gets 10 (numbers 11 and 12) and 12 is stored.
    // The result is posted so that then runs later on the main queue, as it does on the fetch
    // path.
    if (const auto it = macSeq_.find(sessionId); it != macSeq_.end()) {
        const std::int64_t base = it->second;
        it->second = base + count;
        queue_.post([then = std::move(then), base] { then(base); });
        return;
    }
    fetchMaxSeq(sessionId, token, kSeqReadAttempts, [weak = weak_from_this(), sessionId, count, then = std::move(then)](std::optional<std::int64_t> fetched) {
        auto self = weak.lock();
        if (!self) return;
        // Another reservation may have finished first; never go below what
        // it reserved.
        std::optional<std::int64_t> base = fetched;
        // If the read failed but another reservation stored a number meanwhile, value_or keeps
        // that number, so the command can still proceed.
        if (const auto it = self->macSeq_.find(sessionId); it != self->macSeq_.end()) base = std::max(it->second, fetched.value_or(it->second));
        if (!base) {
            then(std::nullopt);
            return;
        }
        self->macSeq_[sessionId] = *base + count;
        then(*base);
    });
}

void SessionController::fetchMaxSeq(const std::string& sessionId, const std::string& token, int attemptsLeft,
    std::function<void(std::optional<std::int64_t>)> then)
{
    supa_->fetchMaxMacSeq(sessionId, token,
        [weak = weak_from_this(), sessionId, token, attemptsLeft, then = std::move(then)](std::optional<std::int64_t> seq) mutable {
            auto self = weak.lock();
            if (!self) return;
            // With kSeqReadAttempts at 2, a failed read is repeated once; the second result,
            // whatever it is, goes to then.
            if (!seq && attemptsLeft > 1) {
                self->fetchMaxSeq(sessionId, token, attemptsLeft - 1, std::move(then));
                return;
            }
            then(seq);
        });
}

void SessionController::authorEventsDirect(std::vector<Row> rows, std::size_t next, bool retried, const std::string& sessionId,
    const std::string& optimisticState, const std::string& token, Completion completion)
{
    // When every row has been accepted, the optimistic state is shown, because no server state
    // comes back on this path.
    if (next == rows.size()) {
        call(onAuthored, sessionId, optimisticState);
        if (completion) completion(true);
        return;
    }
    const Row& row = rows[next];
    supa_->insertSessionEvent(row.id, sessionId, row.seq, row.event, row.atMs, token,
        [weak = weak_from_this(), rows = std::move(rows), next, retried, sessionId, optimisticState, token, completion = std::move(completion)](
            bool accepted) mutable {
            auto self = weak.lock();
            if (!self) return;
            if (accepted) {
                // The retry flag resets for the next row, so each row gets its own second try.
                self->authorEventsDirect(std::move(rows), next + 1, false, sessionId, optimisticState, token, std::move(completion));
                return;
            }
            if (!retried) {
                // The reply may have been lost after the row was stored; the
                // same id again is the same event to the server, so a second
                // post tells.
                self->authorEventsDirect(std::move(rows), next, true, sessionId, optimisticState, token, std::move(completion));
                return;
            }
            // A row refused twice fails the whole command; rows before it stay written, and rows
            // after it are not tried.
            self->failed(sessionId, kUnreachable, completion);
        });
}

void SessionController::failed(const std::string& sessionId, const std::string& message, const Completion& completion)
{
    // Order matters to listeners: the session hook first, then the user message, then the caller's
    // completion.
    call(onFailed, sessionId);
    call(onError, message);
    if (completion) completion(false);
}

void SessionController::start(const std::string& commitmentId, std::optional<SessionPreparationDraft> preparation, bool allowRecovery, OnStarted onStarted)
{
    if (!tokenProvider) return;
    withToken([commitmentId, preparation = std::move(preparation), allowRecovery, onStarted = std::move(onStarted)](SessionController& self,
                  std::optional<std::string> token) mutable {
        if (!token) {
            call(self.onError, std::string(kSignedOutStart));
            if (onStarted) onStarted(std::nullopt);
            return;
        }
        json extra = {{"commitmentId", commitmentId}, {"device", "mac"}};
        // The preparation payload is built from the draft at the current time.
        if (preparation) extra["preparation"] = preparation->payload(self.clock_.now());
        self.supa_->callBrain("start_session", extra, *token,
            [weak = self.weak_from_this(), commitmentId, preparation, allowRecovery, token = *token, onStarted = std::move(onStarted)](
                SupabaseClient::BytesResult result) mutable {
                auto self = weak.lock();
                if (!self) return;
                if (result.ok()) {
                    std::optional<std::string> sessionId;
                    if (const auto reply = StrictJson::parse(result.value()); reply && reply->is_object()) {
                        // A successful reply without a string "sessionId" still ends the start,
                        // with nothing handed on and no context refresh.
                        if (const auto it = reply->find("sessionId"); it != reply->end() && it->is_string()) sessionId = it->get<std::string>();
                    }
                    // The drift guard's lists follow the new session; nobody
                    // waits for them.
                    if (sessionId) self->supa_->callBrain("refresh_context", json::object(), token, [](SupabaseClient::BytesResult) {});
                    if (onStarted) onStarted(std::move(sessionId));
                    return;
                }
                std::optional<StartRefusal> refusal;
                // Only an HTTP error body can carry a refusal; transport errors go straight to the
                // generic failure.
                if (const SupaError* error = supaError(result.error()); error && error->kind == SupaError::Kind::http) {
                    refusal = StartRefusal::from(error->status, error->body);
                }
                // Recovery needs all three: recovery allowed, a listener, and a refusal parsed
                // from the error. The retry calls start with allowRecovery false, so at most one
                // offer is made.
                if (allowRecovery && self->onSessionAlreadyLive && refusal) {
                    auto retry = [weak, commitmentId, preparation, onStarted]() mutable {
                        auto self = weak.lock();
                        if (!self || !self->tokenProvider) return;
                        self->start(commitmentId, preparation, false, onStarted);
                    };
                    auto decline = [onStarted]() {
                        if (onStarted) onStarted(std::nullopt);
                    };
                    self->onSessionAlreadyLive(refusal->sessionId, std::move(retry), std::move(decline));
                    return;
                }
                // The generic message covers network errors, refusals when no recovery is offered
                // and unparsed HTTP errors alike.
                call(self->onError, std::string(kStartFailed));
                if (onStarted) onStarted(std::nullopt);
            });
    });
}
