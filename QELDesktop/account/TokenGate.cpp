/*
 * Hands out the signed-in user's access token and runs the one refresh that renews it.
 * ensureFreshToken answers at once from the stored session, or parks the caller in refreshWaiters_
 * and starts a refresh; refreshAnswered then installs and saves the new session, signs out on a
 * dead refresh token, or counts a failed attempt and schedules a retry, and drainRefreshWaiters
 * hands that one outcome to every parked caller. install and clear bump sessionGeneration_, which
 * each refresh captures when sent, so an answer for a replaced or cleared session is dropped. The
 * gate must be owned by a shared_ptr before a refresh starts, because startRefreshIfIdle calls
 * shared_from_this.
 */
#include "account/TokenGate.h"

#include "account/AuthRefresh.h"
#include "backend/SupabaseClient.h"
#include "platform/Log.h"
#include "platform/WeakGuard.h"
#include "store/SessionStore.h"

namespace {

constexpr const char* kTag = "zelkor";

// Every "no token to be had" path reports this same bad-response error.
BackendError noToken() { return SupaError::badResponse(); }

} // namespace

TokenGate::TokenGate(SupabaseClient& supa, SessionStore& store, MainQueue& queue, const Clock& clock)
    : supa_(supa), store_(store), queue_(queue), clock_(clock)
{
}

TokenGate::~TokenGate() = default;

std::optional<std::string> TokenGate::userId() const
{
    if (!session_) return std::nullopt;
    return session_->userId;
}

// Seconds since the epoch as a double, the scale that expiresAt is compared on.
double TokenGate::nowSeconds() const { return std::chrono::duration<double>(clock_.now().time_since_epoch()).count(); }

void TokenGate::install(AuthSession session)
{
    // Computed before the overwrite; with no previous session it is false, so every parked caller
    // fails.
    const bool sameAccount = session_ && session_->userId == session.userId;
    session_ = std::move(session);
    // A refresh still in flight for the old session now carries a stale generation and is ignored
    // when it answers.
    ++sessionGeneration_;
    if (refreshWaiters_.empty()) return;
    // Take the list, then call: a served caller may ask again.
    auto waiters = std::move(refreshWaiters_);
    refreshWaiters_.clear();
    for (auto& waiter : waiters) {
        // A request built for one account must never go out with another's token.
        if (!sameAccount) {
            waiter(fail(noToken()));
            continue;
        }
        // A new session that is still fresh serves the waiter at once; otherwise the waiter is
        // parked again, and if the old refresh is still in flight, its stale answer restarts a
        // refresh for the new session.
        ensureFreshToken(std::move(waiter));
    }
}

void TokenGate::clear()
{
    // Only the session goes; the retry and parked callers are left to stopRefreshing.
    session_.reset();
    ++sessionGeneration_;
}

void TokenGate::ensureFreshToken(TokenCompletion completion)
{
    if (!session_) return completion(fail(noToken()));
    // With expiresAt 1000, a call at 930 gets the stored token (930 < 940); at 945, or while the
    // session is suspect, it is parked.
    if (nowSeconds() < session_->expiresAt - kFreshMargin.count() && !sessionSuspect_) return completion(session_->accessToken);
    refreshWaiters_.push_back(std::move(completion));
    startRefreshIfIdle();
}

void TokenGate::withToken(std::function<void()> orElse, std::function<void(const std::string& token)> body)
{
    // Capturing `this` holds because a parked completion lives in the gate's own waiter list.
    ensureFreshToken([this, orElse = std::move(orElse), body = std::move(body)](TokenResult result) mutable {
        if (result.ok()) return body(result.value());
        // Never inside the caller's own call: posted, even on the main thread.
        if (orElse) queue_.post(std::move(orElse));
    });
}

TokenGate::TokenProvider TokenGate::tokenProvider()
{
    return [weak = weak_from_this()](std::function<void(std::optional<std::string>)> answer) {
        auto self = weak.lock();
        if (!self) return; // the gate is gone for good; nobody will answer
        self->ensureFreshToken([answer = std::move(answer)](TokenResult result) {
            answer(result.ok() ? std::optional<std::string>(result.value()) : std::nullopt);
        });
    };
}

void TokenGate::renewSessionNow()
{
    // With expiresAt 1000, any call from 700 on starts a refresh; earlier calls do nothing.
    if (session_ && nowSeconds() >= session_->expiresAt - kRenewMargin.count()) startRefreshIfIdle();
}

void TokenGate::noteUnauthorized()
{
    if (!session_ || sessionSuspect_) return; // one forced refresh is enough
    Log::line(kTag, "auth: 401 on an authenticated call; forcing a refresh to prove the session");
    sessionSuspect_ = true;
    // While suspect, ensureFreshToken parks every caller, even with a token that looks fresh.
    startRefreshIfIdle();
}

void TokenGate::stopRefreshing()
{
    refreshRetry_.cancel();
    refreshAttempt_ = 0;
    drainRefreshWaiters(fail(noToken()));
}

void TokenGate::startRefreshIfIdle()
{
    if (refreshInFlight_) return; // the parked callers are served by the refresh in flight
    if (!session_) return;
    refreshInFlight_ = true;
    refreshRetry_.cancel();
    // The generation is fixed at send time; the answer is compared with the generation current
    // when it arrives.
    supa_.refresh(session_->refreshToken, weakGuard(shared_from_this(), [generation = sessionGeneration_](TokenGate& self, Result<AuthSession, BackendError> result) {
        self.refreshAnswered(generation, std::move(result));
    }));
}

void TokenGate::refreshAnswered(std::uint64_t generation, Result<AuthSession, BackendError> result)
{
    refreshInFlight_ = false;
    if (generation != sessionGeneration_) {
        // Sent for a session that has since been signed out or replaced: its
        // answer, whatever it says, is not about the session in use now.
        Log::line(kTag, "auth: a refresh answered for a session no longer in use; ignored");
        // Callers parked since the session changed get a refresh of the session in use now.
        if (!refreshWaiters_.empty()) startRefreshIfIdle();
        return;
    }

    if (result.ok()) {
        refreshAttempt_ = 0;
        sessionSuspect_ = false;
        // The generation is left alone: this is a renewal of the same session, not a new one.
        session_ = std::move(result).value();
        // A failed save is only logged; the refreshed token is still handed out.
        if (!store_.saveSession(*session_)) Log::line(kTag, "auth: keychain write FAILED; session will not survive relaunch");
        drainRefreshWaiters(session_->accessToken);
        return;
    }

    const BackendError& error = result.error();
    const SupaError* supa = supaError(error);
    // Only an HTTP answer that AuthRefresh judges a dead session signs out; network failures and
    // other statuses take the retry path.
    const bool dead = supa && supa->kind == SupaError::Kind::http && AuthRefresh::verdict(supa->status, supa->body) == AuthRefresh::Verdict::deadSession;
    if (dead) {
        Log::line(kTag, "auth: refresh token rejected by the server, signing out");
        refreshAttempt_ = 0;
        sessionSuspect_ = false;
        // Runs before the sign-out, while the rejected session's user id and access token are
        // still at hand.
        if (session_) supa_.signOffPresence(session_->userId, kDevice, session_->accessToken, kSignOffTimeout);
        if (onSessionRejected) {
            onSessionRejected(); // its stopRefreshing fails every parked caller
        } else {
            // Clearing first bumps the generation, then stopRefreshing fails the parked callers.
            clear();
            stopRefreshing();
        }
        return;
    }

    ++refreshAttempt_;
    // Cleared on failure too, so later callers get the stored token while it is fresh instead of
    // parking again.
    sessionSuspect_ = false;
    Log::line(kTag, "auth: refresh failed, session KEPT (attempt " + std::to_string(refreshAttempt_) + "): " + logDescription(error));
    drainRefreshWaiters(fail(error));
    scheduleRefreshRetry();
}

void TokenGate::drainRefreshWaiters(const TokenResult& result)
{
    // Taking the list first means a waiter that asks again joins a new list for the next refresh,
    // not the one being walked.
    auto waiters = std::move(refreshWaiters_);
    refreshWaiters_.clear();
    for (auto& waiter : waiters) waiter(result);
}

void TokenGate::scheduleRefreshRetry()
{
    if (!session_) return;
    const Seconds wait = refreshAttempt_ < 1 ? Seconds(2.0) : AuthRefresh::delay(refreshAttempt_);
    // The retry goes through startRefreshIfIdle, so it does nothing if a refresh is already in
    // flight or the session has gone.
    refreshRetry_ = queue_.after(wait, [this] { startRefreshIfIdle(); });
}
