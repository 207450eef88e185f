#pragma once

#include "backend/SupaError.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Result.h"
#include "platform/TimerHandle.h"
#include "platform/WireDevice.h"
#include "store/AuthSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SessionStore;
class SupabaseClient;

// The one place that hands out the signed-in user's access token, and the
// holder of the signed-in session. The stored token goes out at once while
// more than 60 s of its life remain and no call has cast doubt on it;
// otherwise the caller is parked behind the single refresh in flight, and
// every parked caller gets that refresh's outcome, in the order it asked.
// A transient refresh failure keeps the session and tries again after 2, 5,
// 15, 45 and then every 120 s; a refresh token the server rejects signs the
// user out through `onSessionRejected`.
//
// Main thread only (other threads hop with MainQueue::post first). Token
// completions run on the main thread: at once when the answer is known,
// otherwise when the refresh ends. A refresh answered after the session it
// was sent for was replaced or cleared is ignored: it never installs or
// saves a session and never signs anyone out. Owned through a shared_ptr;
// late completions hold it weakly, and destroying it cancels the retry.
class TokenGate : public std::enable_shared_from_this<TokenGate> {
public:
    using TokenResult = Result<std::string, BackendError>;
    using TokenCompletion = std::function<void(TokenResult)>;
    // Hands its callback the access token, or nothing when none can be had.
    using TokenProvider = std::function<void(std::function<void(std::optional<std::string>)>)>;

    static constexpr Seconds kFreshMargin{60.0};  // hand out only with more life left than this
    static constexpr Seconds kRenewMargin{300.0}; // refresh ahead when this little is left
    static constexpr Seconds kSignOffTimeout{2.0};
    // The device this program is on the wire (the server's own word for it).
    static constexpr const char* kDevice = WireDevice::kDesktop;

    TokenGate(SupabaseClient& supa, SessionStore& store, MainQueue& queue, const Clock& clock);
    ~TokenGate();
    TokenGate(const TokenGate&) = delete;
    TokenGate& operator=(const TokenGate&) = delete;

    // The whole sign-out, run when the server rejects the refresh token
    // (after the device has signed off presence).
    std::function<void()> onSessionRejected;

    const std::optional<AuthSession>& session() const { return session_; }
    std::optional<std::string> userId() const;

    // Sign-in and restore. Callers parked for another account's session are
    // failed; those of the same account are served from the new session.
    void install(AuthSession session);
    // Sign-out: there is no session any more.
    void clear();

    void ensureFreshToken(TokenCompletion completion);
    // `body` runs with the token (at once when it is fresh); without one,
    // `orElse` is posted to the main queue and the error dropped.
    void withToken(std::function<void()> orElse, std::function<void(const std::string& token)> body);
    // The token provider the readers and the realtime channel hold: answers
    // at once, or when the refresh in flight ends; never once the gate is gone.
    TokenProvider tokenProvider();

    // Refreshes ahead of expiry when 300 s or less remain; parks nobody.
    void renewSessionNow();
    // A call was answered 401: distrust the token until a refresh has been
    // answered, and start one.
    void noteUnauthorized();
    // Part of every sign-out: cancels the retry, resets the attempt count
    // and fails every parked caller. A refresh already sent still finishes
    // (and is then ignored).
    void stopRefreshing();

    bool refreshInFlight() const { return refreshInFlight_; }
    int refreshAttempt() const { return refreshAttempt_; }
    bool sessionSuspect() const { return sessionSuspect_; }

private:
    void startRefreshIfIdle();
    void refreshAnswered(std::uint64_t generation, Result<AuthSession, BackendError> result);
    void drainRefreshWaiters(const TokenResult& result);
    void scheduleRefreshRetry();
    double nowSeconds() const;

    SupabaseClient& supa_;
    SessionStore& store_;
    MainQueue& queue_;
    const Clock& clock_;

    std::optional<AuthSession> session_;
    // Grows with every install and clear, so a refresh can tell whether the
    // session it was sent for is still the one in use.
    std::uint64_t sessionGeneration_ = 0;
    std::vector<TokenCompletion> refreshWaiters_;
    bool refreshInFlight_ = false;
    int refreshAttempt_ = 0;
    bool sessionSuspect_ = false;
    TimerHandle refreshRetry_; // a member: destroying the gate cancels it, so it may capture `this`
};
