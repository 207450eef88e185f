/*
 * A shared fixture that runs a PickupFlow, a DailyLoop and a DueReminders together on one fake
 * store, notification centre, calendar and virtual main queue. Every hook is replaced by a lambda
 * that logs a step or reads a plain member. Asynchronous work is not answered on its own: day
 * reads, first-open sends, brain requests and fact scans are parked so that a test decides when,
 * in what order and with what data each one completes. Tests change the world by assigning members
 * such as user, active, upcoming, busy or tokenAvailable between calls. They then assert on steps,
 * sent actions and the centre's pending and shown requests.
 */
#pragma once

#include "FakeCalendarSource.h"
#include "FakeKeychain.h"
#include "FakeLocaleFormats.h"
#include "FakeNotificationCenter.h"
#include "FakeUserDefaults.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "TimeZoneGuard.h"
#include "commitments/DailyLoop.h"
#include "commitments/DueReminders.h"
#include "commitments/Notifier.h"
#include "commitments/PickupFlow.h"
#include "sensing/CalendarReader.h"
#include "store/FeatureFlags.h"
#include "store/SessionStore.h"

#include <date/tz.h>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The pick-up flow, the daily loop and the due reminders on fakes, in UTC,
// on virtual time that starts on Wednesday 2026-03-04 at 09:00. The server
// is played by the test: requests are recorded and answered by hand.
class DailyLoopFixture : public ::testing::Test {
protected:
    using Json = nlohmann::json;
    using Reply = std::function<void(std::optional<Json>)>;

    // One brain request. The reply is kept rather than called, so the request stays open until a
    // test invokes it.
    struct Sent {
        std::string action;
        Json extra;
        Reply reply;
    };

    // The zone given to every component as its local zone; it agrees with the process zone that
    // zoneGuard sets.
    static ZoneDay::Zone utc() { return date::locate_zone("UTC"); }
    // Today (or `day` of March 2026) at a clock time.
    static WallTime at(int h, int m, int s = 0, int day = 4)
    {
        using namespace std::chrono;
        // Counts from midnight of the given day, so at(9, 0) is the fixture's starting instant and
        // day 5 is the following day.
        return time_point_cast<WallTime::duration>(date::sys_days{date::year{2026} / 3 / day} + hours(h) + minutes(m) + seconds(s));
    }

    DailyLoopFixture()
    {
        // The clock is set before any component reads it, so each test begins at 9:00.
        queue.setWallTime(at(9, 0));
        auto& p = pickups->hooks;
        p.userId = [this] { return user; };
        p.activeSession = [this] { return active; };
        // Requests are only recorded; nothing is answered until a test calls the stored reply.
        p.brain = [this](const std::string& action, const Json& extra, Reply reply) { sent.push_back({action, extra, std::move(reply)}); };
        // Each scan logs its since-value and overwrites pendingScan, so only the newest scan can
        // be completed.
        p.fetchFacts = [this](const std::string& since, const std::vector<std::string>&, std::function<void(PickupFlow::Facts)> done) {
            scans.push_back(since);
            pendingScan = std::move(done);
        };
        p.startSessionFromMac = [this](const std::string& id) { steps.push_back("start " + id); };
        p.showToday = [this] { steps.push_back("today"); };
        p.requestComposerFocus = [this] { steps.push_back("composer"); };

        auto& d = loop->hooks;
        d.userId = [this] { return user; };
        // Day reads queue up in arrival order; answerDay completes the oldest one.
        d.readDay = [this](const std::string&, std::function<void(std::optional<DailyLoop::DayReads>)> done) { dayReads.push_back(std::move(done)); };
        // Logs the user and day, then parks the completion so a test can accept or refuse the
        // send.
        d.recordMacOpened = [this](const std::string& uid, const std::string& day, std::function<void(bool)> done) {
            steps.push_back("mac_opened " + uid + " " + day);
            openSends.push_back(std::move(done));
        };
        d.reportMilestone = [this](const std::string& name) { steps.push_back("milestone " + name); };
        // Without a token only noToken is posted, and nothing is logged. With a token, before runs
        // at once, the step is logged and answered is posted. The answer therefore arrives only
        // when the queue runs.
        d.refreshContext = [this](std::function<void()> before, std::function<void()> answered, std::function<void()> noToken) {
            if (!tokenAvailable) {
                queue.post(std::move(noToken));
                return;
            }
            before();
            steps.push_back("refresh_context");
            queue.post(std::move(answered));
        };
        d.setWeekLine = [this](const std::optional<std::string>& line) { weekLine = line; };
        d.panelRefresh = [this] { steps.push_back("panel"); };
        // The loop sees work left exactly when the upcoming list is non-empty, the same list the
        // reminders read.
        d.upcomingListed = [this] { return !upcoming.empty(); };
        d.refreshSessionSoon = [this] { steps.push_back("sessionSoon"); };
        d.refreshSession = [this] { steps.push_back("session"); };
        d.playEvaporate = [this] { steps.push_back("evaporate"); };
        d.requestDumpRefresh = [this] { steps.push_back("dump"); };
        d.historyShown = [this] { return historyShown; };
        d.reloadCommitments = [this] { steps.push_back("commitments"); };
        d.refreshPresence = [this] { steps.push_back("presence"); };

        auto& r = reminders->hooks;
        r.signedIn = [this] { return user.has_value(); };
        r.upcoming = [this] { return upcoming; };
        // The running commitment comes from the active session, which is how a test takes a
        // commitment out of the reminder plan.
        r.runningCommitment = [this] { return active ? std::optional<std::string>(active->commitmentId) : std::nullopt; };
        r.busy = [this] { return busy; };
        r.coachPanelOpen = [this] { return coachOpen; };
        // Announcing opens the coach panel, so the next check in the same state finds it open;
        // tests reset coachOpen to let another announcement through.
        r.announce = [this](const Scheduler::Due& due) {
            coachOpen = true;
            steps.push_back("announce " + due.commitmentId + "@" + due.at);
        };
        // These hooks call straight into the other two components, so the reminders can refresh or
        // withdraw through the very objects the tests inspect.
        r.refreshDailyLoop = [this] { loop->refresh(true, false); };
        r.refreshPickups = [this] { pickups->refreshPickups(); };
        r.withdrawAllPickups = [this] { pickups->withdrawAllPickups(); };
        r.panelRefresh = [this] { steps.push_back("panel"); };

        // The notifier reads the centre's authorization once, and the queue is drained so that
        // state is settled before any test body runs.
        notifier->refreshAuthorization();
        queue.runUntilIdle();
    }

    // The actions sent, in order.
    std::vector<std::string> actions() const
    {
        std::vector<std::string> out;
        for (const auto& s : sent) out.push_back(s.action);
        return out;
    }
    // Returns a pointer into the centre's pending list, or null when no request with that id is
    // scheduled; tests use null to check that something was withdrawn.
    const NotificationRequest* pending(const std::string& id) const
    {
        for (const auto& r : center.pending)
            if (r.id == id) return &r;
        return nullptr;
    }
    // Always reads user u1's ledger, whatever user holds at the time.
    std::optional<PickupLedger> ledger() { return store.readPickupLedger("u1"); }
    // Answers the oldest day read.
    void answerDay(std::vector<std::int64_t> opens, std::vector<SupabaseClient::HistorySession> history = {}, std::map<std::string, std::string> titles = {})
    {
        // When no read is waiting, this marks the test failed and returns from the helper before
        // the empty vector is touched.
        ASSERT_FALSE(dayReads.empty());
        // The callback is moved out and erased before it runs. A read started inside it then lands
        // at the back and is not answered by this call.
        auto done = std::move(dayReads.front());
        dayReads.erase(dayReads.begin());
        done(DailyLoop::DayReads{std::move(opens), std::move(history), std::move(titles)});
    }
    static SupabaseClient::HistorySession row(const char* commitment, WallTime start, WallTime end, const char* outcome = "completed")
    {
        using namespace std::chrono;
        // History times travel as decimal strings of milliseconds since the epoch.
        auto ms = [](WallTime t) { return std::to_string(duration_cast<milliseconds>(t.time_since_epoch()).count()); };
        SupabaseClient::HistorySession r;
        // The id is derived from the commitment, so rows for different commitments never share an
        // id.
        r.id = std::string("s-") + commitment;
        r.state = "completed";
        r.outcome = outcome;
        r.actual_start_ms = ms(start);
        r.actual_end_ms = ms(end);
        r.commitment_id = commitment;
        return r;
    }
    // Builds an active-session view with a fixed outcome; the state is passed through so tests can
    // choose it.
    static SessionView::Active session(const char* id, const char* commitment, const char* state)
    {
        SessionView::Active a;
        a.sessionId = id;
        a.commitmentId = commitment;
        a.outcome = "Essay";
        a.state = state;
        return a;
    }

    TestMainQueue queue;
    TimeZoneGuard zoneGuard{"UTC0"}; // the notifier's triggers read the process's zone
    TempFolder folder;
    FakeKeychain keychain;
    // The store and components share the queue's clock, so advancing the queue moves every
    // component's idea of now.
    SessionStore store{"auth-session", folder / "store", keychain, queue.clock()};
    FakeNotificationCenter center;
    // Members are initialised in declaration order, and each component takes references to members
    // declared above it, so this order must be kept.
    std::shared_ptr<Notifier> notifier = std::make_shared<Notifier>(queue, center);
    FakeCalendarSource calendarSource;
    CalendarReader calendar{calendarSource, queue, [] { return utc(); }};
    FakeUserDefaults defaults;
    FeatureFlags flags{defaults};
    FakeLocaleFormats locale;
    std::shared_ptr<PickupFlow> pickups = std::make_shared<PickupFlow>(store, *notifier, calendar, flags, locale, queue.clock(), [] { return utc(); });
    std::shared_ptr<DailyLoop> loop = std::make_shared<DailyLoop>(store, *notifier, *pickups, calendar, flags, locale, queue.clock(), [] { return utc(); });
    std::shared_ptr<DueReminders> reminders = std::make_shared<DueReminders>(store, *notifier, locale, queue.clock(), [] { return utc(); });

    // Signed in as u1 by default; reset to sign out, or assign another id to switch account.
    std::optional<std::string> user = "u1";
    std::optional<SessionView::Active> active;
    std::vector<Scheduler::Upcoming> upcoming;
    bool busy = false;
    bool coachOpen = false;
    bool historyShown = false;
    // When false, refreshContext posts only its noToken callback.
    bool tokenAvailable = true;
    std::optional<std::string> weekLine;

    std::vector<Sent> sent;
    std::vector<std::string> scans;
    // Holds the completion of the most recent scan only; calling it finishes that scan.
    std::function<void(PickupFlow::Facts)> pendingScan;
    std::vector<std::function<void(std::optional<DailyLoop::DayReads>)>> dayReads;
    std::vector<std::function<void(bool)>> openSends;
    std::vector<std::string> steps;
};
