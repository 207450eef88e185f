#pragma once

#include "backend/BackendConfig.h"
#include "backend/RealtimeSocket.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

class SupabaseClient;
class TokenGate;
class WebSocketTransport;

// The day feed: the one realtime channel on the day's tables while a user
// is signed in, and what each changed row sets off. A `sessions` row makes
// the drift monitor and the session reader read again; `commitments` and
// `day_dumps` rows re-read the day's data once a burst has been quiet for
// 0.35 s; a `remote_actions` row from the phone opens the prepare or the
// stuck flow on this desktop and is marked consumed with "opened".
//
// Main thread; the channel delivers its rows on the main queue. The
// coalescing timer is a member, cancelled at sign-out and by destruction.
// Owned through a shared_ptr; the channel's callbacks hold it weakly.
class DayFeed : public std::enable_shared_from_this<DayFeed> {
public:
    static constexpr Seconds kCoalesce{0.35};

    struct Hooks {
        std::function<void()> refreshDriftSession;   // the drift monitor re-reads the live session
        std::function<void()> refreshSessionReader;  // the session reader re-reads
        std::function<void()> reloadDayData;         // the day's data, after a burst of changes
        std::function<void()> refreshPickups;
        std::function<void()> showMainWindow;        // activated and in front
        std::function<void()> authorControlStuck;    // the stuck control on the live session, by the user, confirmed
        std::function<void(const std::string& commitmentId)> startSessionFromMac;
    };

    DayFeed(TokenGate& gate, SupabaseClient& supa, BackendConfig config, WebSocketTransport& transport, MainQueue& queue, const Clock& clock,
        RealtimeSocket::RandomSource random = RealtimeSocket::systemRandom);

    Hooks hooks;

    // The tracking update's part: with a session the channel is (re)started
    // for it, without one it is stopped and a pending re-read dropped.
    void update(bool signedIn);

    // The channel, made on first use and kept.
    RealtimeSocket& socket();

    void handleRecord(const std::string& table, const nlohmann::json& record);
    void handleRejoin();
    // Coalesces bursts: the day's data is re-read 0.35 s after the last call.
    void dayFeedChanged();
    void handleRemoteCommand(const nlohmann::json& record);

private:
    TokenGate& gate_;
    SupabaseClient& supa_;
    BackendConfig config_;
    WebSocketTransport& transport_;
    MainQueue& queue_;
    const Clock& clock_;
    RealtimeSocket::RandomSource random_;
    std::shared_ptr<RealtimeSocket> socket_;
    TimerHandle dayFeedWork_; // a member: may capture `this`
};
