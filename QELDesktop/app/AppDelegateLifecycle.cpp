#include "app/AppDelegate.h"

#include "account/AccountService.h"
#include "account/DayFeed.h"
#include "account/PresenceBeat.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "backend/SupabaseClient.h"
#include "platform/Log.h"
#include "platform/PowerEvents.h"
#include "platform/WireDevice.h"
#include "sensing/ActivityTracker.h"
#include "sensing/TrackingScope.h"
#include "session/AwayPauses.h"
#include "session/Overtime.h"
#include "session/SessionReader.h"
#include "store/SessionStore.h"

namespace {
constexpr const char* kPresenceDevice = WireDevice::kDesktop;
}

// Signed in connects the day feed; signed in and not paused runs the
// readers, the presence beat and, as the scope allows, the tracker.
void AppDelegate::updateTracking()
{
    const bool in = backendWiring_.signedIn();
    accountWiring_.dayFeed->update(in);
    if (in && !accountWiring_.account->userPaused()) {
        commitmentsWiring_.notifier->requestAuthorization();
        applyTrackingScope();
        driftWiring_.monitor->start();
        sessionWiring_.sessionReader->start();
        growthWiring_.start();
        // The first beat at once, the presence list while no phone was seen,
        // then a beat every 30 s.
        accountWiring_.presence->start();
    } else {
        tracker().stop();
        driftWiring_.monitor->stop();
        if (!in) driftWiring_.monitor->signedOut();
        sessionWiring_.sessionReader->stop();
        growthWiring_.stop();
        accountWiring_.presence->stop();
    }
    refreshStatusIcon();
}

void AppDelegate::applyTrackingScope()
{
    const auto decision = TrackingScope::decide(backendWiring_.signedIn(), accountWiring_.account->userPaused(),
        backendWiring_.store->readPrefs().trackOnlyInSessions, driftWiring_.monitor->liveSession().has_value());
    if (decision == TrackingScope::Decision::start) {
        tracker().start();
    } else {
        tracker().stop();
    }
}

void AppDelegate::togglePause()
{
    accountWiring_.account->setUserPaused(!accountWiring_.account->userPaused());
    updateTracking();
}

template <typename Body>
void AppDelegate::runStep(const std::weak_ptr<AppDelegate>& weak, const char* name, Body body)
{
    if (auto self = weak.lock()) {
        self->step(name);
        body(*self);
    }
}

// Each step takes the delegate afresh: one that is gone halfway through a
// tick skips the rest.
void AppDelegate::housekeepingTick()
{
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto run = [&weak](const char* name, auto body) { runStep(weak, name, body); };
    run("renewSessionNow", [](AppDelegate& d) { d.backendWiring_.gate->renewSessionNow(); });
    run("flushPending", [](AppDelegate& d) { d.accountWiring_.flush->flushPending(); });
    run("checkAwayIdle", [](AppDelegate& d) { d.sessionWiring_.away->checkAwayIdle(); });
    run("checkAwayReturn", [](AppDelegate& d) { d.sessionWiring_.away->checkAwayReturn(); });
    run("checkOvertime", [](AppDelegate& d) { d.sessionWiring_.overtime->checkOvertime(); });
    run("sweepDayBoundary", [](AppDelegate& d) { d.commitmentsWiring_.dailyLoop.sweepDayBoundary(); });
    run("refreshCalendarEdge", [](AppDelegate& d) { d.sensingWiring_.refreshCalendarEdge(); });
    run("refreshCalibration", [](AppDelegate& d) { d.onboarding_.refreshCalibration(false); });
    run("checkSchedule", [](AppDelegate& d) { d.commitmentsWiring_.dailyLoop.checkSchedule(); });
    run("armDueReminders", [](AppDelegate& d) { d.commitmentsWiring_.dailyLoop.armDueReminders(false); });
    run("tickPickups", [](AppDelegate& d) { d.commitmentsWiring_.dailyLoop.tickPickups(); });
    run("refreshDailyLoop", [](AppDelegate& d) { d.commitmentsWiring_.dailyLoop.refreshDailyLoop(false, false); });
}

void AppDelegate::didWake()
{
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto run = [&weak](const char* name, auto body) { runStep(weak, name, body); };
    run("renewSessionNow", [](AppDelegate& d) { d.backendWiring_.gate->renewSessionNow(); });
    run("checkAwayReturn", [](AppDelegate& d) { d.sessionWiring_.away->checkAwayReturn(); });
    run("refreshDailyLoop", [](AppDelegate& d) { d.commitmentsWiring_.dailyLoop.refreshDailyLoop(true, false); });
    run("expireStalePickups", [](AppDelegate& d) { d.commitmentsWiring_.dailyLoop.expireStalePickups(); });
    run("refreshPickups", [](AppDelegate& d) { d.commitmentsWiring_.dailyLoop.refreshPickups(); });
    run("recordFirstOpenOfDay", [](AppDelegate& d) { d.commitmentsWiring_.dailyLoop.recordFirstOpenOfDay(); });
}

// The tracker closes its segment first, so the last row is queued before
// the one upload that is waited for; then the device signs off presence.
// Each wait is bounded; rows the backend did not confirm stay queued for
// the next launch.
void AppDelegate::applicationWillTerminate()
{
    if (terminated_) return;
    terminated_ = true;
    Log::line("zelkor", "quitting");
    flushTimer_.cancel();
    accountWiring_.presence->stop(); // no beat may follow the sign-off
    tracker().stop();
    if (!backendWiring_.signedIn()) return;
    accountWiring_.flush->flushPending();
    if (accountWiring_.flush->flushing() && seams_.waitAtQuit) {
        seams_.waitAtQuit([flush = accountWiring_.flush] { return !flush->flushing(); }, kQuitWait);
    }
    if (const auto& session = backendWiring_.gate->session()) {
        // Waits on its own, at most the sign-off's limit and half a second.
        backendWiring_.supa->signOffPresence(session->userId, kPresenceDevice, session->accessToken, TokenGate::kSignOffTimeout);
    }
}

void AppDelegate::installPowerObservers()
{
    auto& away = *sessionWiring_.away;
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The hold keeps the machine up until the pause is answered.
    willSleep_ = seams_.power.onWillSleep([weak, &away](const PowerEvents::SleepHold& hold) {
        if (weak.lock()) away.pauseForAway(Away::Cause::slept, hold);
    });
    didWake_ = seams_.power.onDidWake([weak] {
        if (auto self = weak.lock()) self->didWake();
    });
    locked_ = seams_.power.onLocked([weak, &away] {
        if (weak.lock()) away.pauseForAway(Away::Cause::locked);
    });
    unlocked_ = seams_.power.onUnlocked([weak, &away] {
        if (weak.lock()) away.checkAwayReturn();
    });
}
