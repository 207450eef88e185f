/*
 * Uploads queued activity rows and records product events for the signed-in account. flushPending
 * takes a batch from PendingUploads, sets flushing_, asks the gate for a token, checks that the
 * same account is still signed in, sends the rows, and reports the outcome back through
 * PendingUploads::settle, which decides what leaves the queue and what counts as an attempt.
 * Milestones and queue-loss counts go out through TokenGate::withToken with no fallback, and their
 * send results are ignored.
 */
#include "account/UploadFlush.h"

#include "account/PendingUploads.h"
#include "account/TokenGate.h"
#include "backend/BackendRefusal.h"
#include "backend/SupabaseClient.h"
#include "platform/WeakGuard.h"
#include "store/SessionStore.h"

#include <algorithm>
#include <iterator>

UploadFlush::UploadFlush(TokenGate& gate, SupabaseClient& supa, PendingUploads& pending, SessionStore& store)
    : gate_(gate), supa_(supa), pending_(pending), store_(store)
{
}

void UploadFlush::flushPending()
{
    const auto userId = gate_.userId();
    if (!userId || flushing_) return; // a flush while one runs is dropped; the next trigger picks up the rest
    auto batch = pending_.takeBatch(*userId);
    // An empty batch returns before flushing_ is set, so the next trigger can flush.
    if (batch.rows.empty()) return;
    flushing_ = true;
    gate_.ensureFreshToken([weak = weak_from_this(), userId = *userId, batch = std::move(batch)](TokenGate::TokenResult token) mutable {
        auto self = weak.lock();
        if (!self) return;
        // The token is always the signed-in account's: another account's
        // rows never go out with it.
        if (!token.ok() || self->gate_.userId() != userId) {
            // Without a token, or after an account switch, nothing is sent and settle is not
            // called.
            self->flushing_ = false;
            return;
        }
        self->supa_.insertEvents(batch.rows, token.value(),
            weakGuard(self, [userId, attempted = std::move(batch.attempted)](UploadFlush& flush, Result<SupabaseClient::StoredEvents, BackendError> result) {
                flush.flushing_ = false;
                std::set<std::string> sent;
                std::set<std::string> answered; // rows the server said something about
                bool reachedBackend = false;
                if (result.ok()) {
                    sent = result.value().stored;
                    // Example: stored {a} and refused {b} give sent {a} and answered {a, b}.
                    std::set_union(sent.begin(), sent.end(), result.value().refused.begin(), result.value().refused.end(), std::inserter(answered, answered.end()));
                    reachedBackend = true;
                } else if (answeredNo(result.error())) {
                    // A refusal of the whole request counts against every attempted row.
                    answered = attempted;
                    // Counts as reaching the backend only for an HTTP answer.
                    reachedBackend = supaError(result.error())->kind == SupaError::Kind::http;
                } else {
                    // Here nothing is answered; the backend counts as reached whenever the error
                    // is a SupaError at all.
                    reachedBackend = supaError(result.error()) != nullptr;
                }
                // Signed out or switched while the upload ran: what was stored
                // leaves the queue, nothing is counted against the rest.
                if (flush.gate_.userId() != userId) answered = sent;
                flush.pending_.settle(userId, answered, sent, reachedBackend);
            }));
    });
}

void UploadFlush::reportMilestone(const std::string& name, const nlohmann::json& props, bool onceEver, const std::optional<std::string>& claimKey)
{
    const auto userId = gate_.userId();
    if (!userId) return;
    // The claim is made before sending, so a failed send still uses it up.
    if (onceEver && !store_.claimMilestone(*userId, claimKey.value_or(name))) return;
    gate_.withToken({}, [weak = weak_from_this(), userId = *userId, name, props](const std::string& token) {
        if (auto self = weak.lock()) self->supa_.recordEvent(userId, name, props, token, [](bool) {});
    });
}

void UploadFlush::reportQueueLoss(std::int64_t overflow, std::int64_t deadLettered)
{
    const auto userId = gate_.userId();
    if (!userId) return;
    gate_.withToken({}, [weak = weak_from_this(), userId = *userId, overflow, deadLettered](const std::string& token) {
        if (auto self = weak.lock()) {
            self->supa_.recordEvent(userId, "mac_activity_queue_loss", {{"overflow", overflow}, {"deadLettered", deadLettered}}, token, [](bool) {});
        }
    });
}
