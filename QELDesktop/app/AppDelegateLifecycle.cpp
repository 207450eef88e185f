#include "app/AppDelegate.h"

#include "account/AccountService.h"
#include "account/DayFeed.h"
#include "account/PresenceBeat.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "backend/SupabaseClient.h"
#include "platform/Log.h"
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
    const bool in = signedIn();
    dayFeed_->update(in);
    if (in && !userPaused()) {
        notifier_->requestAuthorization();
        applyTrackingScope();
        driftMonitor_->start();
        sessionReader_->start();
        growthReader_.start();
        // The first beat at once, the presence list while no phone was seen,
        // then a beat every 30 s.
        presence_->start();
    } else {
        tracker().stop();
        driftMonitor_->stop();
        if (!in) driftMonitor_->signedOut();
        sessionReader_->stop();
        growthReader_.stop();
        presence_->stop();
    }
    refreshStatusIcon();
}

std::optional<bool> AppDelegate::trackOnlyInSessionsPref() const { return store_->readPrefs().trackOnlyInSessions; }

void AppDelegate::applyTrackingScope()
{
    const auto decision = TrackingScope::decide(signedIn(), userPaused(), trackOnlyInSessionsPref(), driftMonitor_->liveSession().has_value());
    if (decision == TrackingScope::Decision::start) {
        tracker().start();
    } else {
        tracker().stop();
    }
}

void AppDelegate::togglePause()
{
    account_->setUserPaused(!account_->userPaused());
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
    run("renewSessionNow", [](AppDelegate& d) { d.gate_->renewSessionNow(); });
    run("flushPending", [](AppDelegate& d) { d.flush_->flushPending(); });
    run("checkAwayIdle", [](AppDelegate& d) { d.away_->checkAwayIdle(); });
    run("checkAwayReturn", [](AppDelegate& d) { d.away_->checkAwayReturn(); });
    run("checkOvertime", [](AppDelegate& d) { d.overtime_->checkOvertime(); });
    run("sweepDayBoundary", [](AppDelegate& d) { d.dailyLoop_.sweepDayBoundary(); });
    run("refreshCalendarEdge", [](AppDelegate& d) { d.refreshCalendarEdge(); });
    run("refreshCalibration", [](AppDelegate& d) { d.onboarding_.refreshCalibration(false); });
    run("checkSchedule", [](AppDelegate& d) { d.dailyLoop_.checkSchedule(); });
    run("armDueReminders", [](AppDelegate& d) { d.dailyLoop_.armDueReminders(false); });
    run("tickPickups", [](AppDelegate& d) { d.dailyLoop_.tickPickups(); });
    run("refreshDailyLoop", [](AppDelegate& d) { d.dailyLoop_.refreshDailyLoop(false, false); });
}

void AppDelegate::didWake()
{
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto run = [&weak](const char* name, auto body) { runStep(weak, name, body); };
    run("renewSessionNow", [](AppDelegate& d) { d.gate_->renewSessionNow(); });
    run("checkAwayReturn", [](AppDelegate& d) { d.away_->checkAwayReturn(); });
    run("refreshDailyLoop", [](AppDelegate& d) { d.dailyLoop_.refreshDailyLoop(true, false); });
    run("expireStalePickups", [](AppDelegate& d) { d.dailyLoop_.expireStalePickups(); });
    run("refreshPickups", [](AppDelegate& d) { d.dailyLoop_.refreshPickups(); });
    run("recordFirstOpenOfDay", [](AppDelegate& d) { d.dailyLoop_.recordFirstOpenOfDay(); });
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
    presence_->stop(); // no beat may follow the sign-off
    tracker().stop();
    if (!signedIn()) return;
    flush_->flushPending();
    if (flush_->flushing() && seams_.waitAtQuit) {
        seams_.waitAtQuit([flush = flush_] { return !flush->flushing(); }, kQuitWait);
    }
    if (const auto& session = gate_->session()) {
        // Waits on its own, at most the sign-off's limit and half a second.
        supa_->signOffPresence(session->userId, kPresenceDevice, session->accessToken, TokenGate::kSignOffTimeout);
    }
}
