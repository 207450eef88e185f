#pragma once

#include "backend/SupabaseClient.h"
#include "backend/TokenProvider.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"
#include "records/FirstSession.h"
#include "records/SessionView.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The one read model of sessions: reads the backend into a SessionView
// (the live session; else up to three of today's commitments; the last
// finished sessions) and whether the account has ever run a session. It
// reads when started, every 300 s while running, when asked, and 1.5, 4
// and 9 s after every edit. Each completed read replaces the view whole and
// calls onUpdate. It never writes to the backend.
//
// It also carries the optimistic state of the live session: a state
// applied locally wins over every read of the same session, without a time
// limit, until a read shows that state, the session is gone, the change is
// reverted or the reader stops.
//
// Every read is tagged with the generation at which it was asked for, and
// stop() (sign-out; a sign-in passes through it too) starts a new one: a
// read or first-session answer of an earlier generation is dropped, so what
// was asked for one user never shows after sign-out or for another user.
//
// Main thread. Token answers may come on any thread and hop to the main
// queue; backend replies arrive there. onUpdate runs on the main queue.
// Timers are members, cancelled with the reader; replies hold it weakly.
class SessionReader : public std::enable_shared_from_this<SessionReader> {
public:
    static constexpr Seconds kPollInterval{300.0};
    static constexpr std::array<Seconds, 3> kEditRereads{Seconds(1.5), Seconds(4.0), Seconds(9.0)};
    static constexpr std::size_t kUpcomingLimit = 3;

    SessionReader(std::shared_ptr<SupabaseClient> supa, MainQueue& queue, const Clock& clock);

    TokenProvider tokenProvider;
    std::function<void()> onUpdate; // the session-change hub

    const SessionView& view() const { return view_; }
    // Whether a read has answered since start(): before that an empty view
    // says nothing about a session running on the server.
    bool hasRead() const { return hasRead_; }
    FirstSession::Read firstSession() const { return firstSession_; }

    // stop(), then (with a token provider) one read at once and the poll.
    void start();
    // Drops the poll, empties the view, forgets the optimistic state and
    // the first-session answer, and starts a new generation. No onUpdate.
    void stop();
    // One full read; the result arrives through view() and onUpdate.
    void refresh();
    // The finish of the account's first session: `ran`, and onUpdate when
    // that is news.
    void markFirstSessionRan();

    // Three reads, 1.5, 4 and 9 s from now; never merged with or cancelled
    // by those of another edit.
    void refreshSoon();
    // Shows `state` on the live session at once (pauses and the actual
    // start follow it). Nothing unless `sessionId` is the live session.
    void applyOptimistic(const std::string& sessionId, const std::string& state);
    // Back to the live session as it was before the first local change.
    void revertOptimistic(const std::string& sessionId);
    // Commitments just created, shown before the next read while no
    // session is live, within the limit of three.
    void seedUpcoming(const std::vector<SessionView::Upcoming>& upcoming);

    // ----- Building the view from rows (pure) -----

    static SessionView::Active makeActive(const SupabaseClient::CurrentSession& row, const std::string& cid,
        const std::optional<SupabaseClient::CommitmentDetail>& detail);
    // Today's first three commitments in plan order.
    static std::vector<SessionView::Upcoming> surfaceUpcoming(const std::vector<SupabaseClient::OpenCommitment>& rows, const std::string& today);
    static std::vector<SessionView::Recent> recent(const std::vector<SupabaseClient::RecentSession>& rows, const std::map<std::string, std::string>& titles);
    // The state this device's newest event leads to, when the row lags.
    static void applyLatestEvent(SessionView::Active& active, const SupabaseClient::LatestEvent& event, WallTime now);

private:
    struct Read;

    void fetchLive(const std::shared_ptr<Read>& read);
    void fetchUpcoming(const std::shared_ptr<Read>& read);
    void fetchRecent(const std::shared_ptr<Read>& read);
    void branchDone(const std::shared_ptr<Read>& read);
    void publish(const std::shared_ptr<Read>& read, SessionView view);
    bool current(const Read& read) const;
    void refreshFirstSession(const std::string& token, std::int64_t generation);
    void applyPendingOverlay(SessionView& view);

    std::shared_ptr<SupabaseClient> supa_;
    MainQueue& queue_;
    const Clock& clock_;

    SessionView view_;
    TimerHandle pollTimer_;
    std::vector<TimerHandle> rereads_;
    bool hasRead_ = false;
    std::optional<SessionView::Active> pendingActive_;
    std::optional<SessionView::Active> preOptimistic_;
    FirstSession::Read firstSession_ = FirstSession::Read::unknown;
    std::int64_t generation_ = 0; // raised by every stop()
};
