#pragma once

#include "backend/SupabaseClient.h"
#include "platform/Clock.h"
#include "records/ZoneDay.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CalendarReader;
class FeatureFlags;
class LocaleFormats;
class Notifier;
class PickupFlow;
class SessionStore;

// The day's rhythm: measures the user's working day from recent first
// opens and session ends, arms the morning invitation and the evening line,
// publishes the week line, settles the guided next ask, starts the first
// pick-up scan; and the three reactions that keep the program's idea of
// today right: the first open of the day, the day boundary and the day
// feed. Owned by the delegate through a shared_ptr; main thread.
class DailyLoop : public std::enable_shared_from_this<DailyLoop> {
public:
    using Zone = ZoneDay::Zone;

    static constexpr Seconds kThrottle{900.0};

    // What one refresh reads.
    struct DayReads {
        std::vector<std::int64_t> opens; // minutes after local midnight, newest first
        std::vector<SupabaseClient::HistorySession> history;
        std::map<std::string, std::string> titles;
    };

    struct Hooks {
        std::function<std::optional<std::string>()> userId; // nothing while signed out
        // The three reads with a fresh token, in turn; nothing without a token.
        std::function<void(const std::string& sinceISO, std::function<void(std::optional<DayReads>)>)> readDay;
        // Sends "mac_opened"; true only when the server took it.
        std::function<void(const std::string& userId, const std::string& dayKey, std::function<void(bool)>)> recordMacOpened;
        std::function<void(const std::string& name)> reportMilestone;
        // "refresh_context": `beforeSend` once a token is had, `answered`
        // after any answer, `noToken` when none can be had.
        std::function<void(std::function<void()> beforeSend, std::function<void()> answered, std::function<void()> noToken)> refreshContext;
        std::function<void(const std::optional<std::string>&)> setWeekLine;
        std::function<void()> panelRefresh;
        std::function<bool()> upcomingListed; // the session view lists upcoming work
        std::function<void()> refreshSessionSoon;
        std::function<void()> refreshSession;
        std::function<void()> playEvaporate;
        std::function<void()> requestDumpRefresh;
        std::function<bool()> historyShown; // main window visible on History, commitments loadable
        std::function<void()> reloadCommitments;
        std::function<void()> refreshPresence;
    };

    DailyLoop(SessionStore& store, Notifier& notifier, PickupFlow& pickups, const CalendarReader& calendar, const FeatureFlags& flags,
        const LocaleFormats& locale, const Clock& clock, std::function<Zone()> zone);

    Hooks hooks;

    void refresh(bool force, bool afterConclude);
    void settle(const std::vector<std::int64_t>& opens, const std::vector<SupabaseClient::HistorySession>& history,
        const std::map<std::string, std::string>& titles, bool afterConclude);
    void chooseNextAsk(std::optional<WallTime> date);
    std::optional<WallTime> settleNextAsk(WallTime now, Zone zone);

    void recordFirstOpenOfDay();
    void sweepDayBoundary();
    // The day feed's reaction, after its debounce.
    void dayFeedChanged();

    std::optional<WallTime> fetchedAt() const { return fetchedAt_; }

private:
    std::optional<std::string> userId() const { return hooks.userId ? hooks.userId() : std::nullopt; }
    void cancelSchedulable();
    template <typename Hook, typename... Args>
    static void call(const Hook& hook, Args&&... args)
    {
        if (hook) hook(std::forward<Args>(args)...);
    }

    SessionStore& store_;
    Notifier& notifier_;
    PickupFlow& pickups_;
    const CalendarReader& calendar_;
    const FeatureFlags& flags_;
    const LocaleFormats& locale_;
    const Clock& clock_;
    std::function<Zone()> zone_;

    std::optional<WallTime> fetchedAt_;
    // Only the newest chain settles, and only for the user it was read for.
    std::uint64_t generation_ = 0;
    bool pendingAfterConclude_ = false; // a conclusion's refresh superseded by a later one
    std::set<std::string> opensInFlight_; // "user|day"
    std::string lastDayKey_;
    bool didLaunchSweep_ = false;
};
