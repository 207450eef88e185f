#include "app/AppDelegate.h"

#include "account/TokenGate.h"
#include "platform/AccessibilityTrust.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "sensing/ActivityQueue.h"
#include "sensing/CalendarSource.h"
#include "session/SessionClock.h"
#include "session/SessionReader.h"
#include "store/SessionStore.h"

// Reads the preferences afresh and fills every field; the only file read
// kept off the fast path is the upload queue, whose count the store caches.
MacStatus AppDelegate::makeStatus()
{
    const WallTime now = seams_.clock.now();
    const auto& session = gate_->session();
    const auto prefs = store_->readPrefs();
    const auto& view = sessionReader_->view();
    const bool axTrusted = seams_.trust.isTrusted();

    MacStatus status;
    status.signedIn = session.has_value();
    status.email = session ? session->email : std::string();
    status.paused = userPaused();
    status.axTrusted = axTrusted;
    status.guardState = driftMonitor_.guardState();
    status.blockLabel = driftMonitor_.activeBlockLabel();
    status.blockEndsAt = status.blockLabel ? driftMonitor_.sessionEndsAt() : std::nullopt;
    status.stallOffer = driftMonitor_.stallOffer();
    if (view.active) {
        const auto remaining = SessionClock::remainingMs(*view.active, now);
        status.overtime = remaining && *remaining < 0;
    } else {
        status.overtime = driftMonitor_.overtime();
    }
    status.driftsToday = driftsDayKey_ == todayKey() ? driftsToday_ : 0;
    status.driftsThisSession = driftMonitor_.episodesThisSession() + (driftMonitor_.openDrift() ? 1 : 0);
    status.mutes = driftMonitor_.mutes(now);
    status.correctable = driftMonitor_.correctable();
    if (auto cached = store_->pendingCountCache()) {
        status.pending = *cached;
    } else {
        const auto text = AtomicFile::read(store_->dir() / "pending.json");
        status.pending = text ? static_cast<std::int64_t>(ActivityQueue::decode(*text).rows.size()) : 0;
        store_->setPendingCountCache(status.pending);
    }
    status.notificationsPreference = prefs.notificationsEnabled;
    status.notificationsAuthorized = notifier_.authorized();
    status.blockingEnabled = prefs.blockEnabled.value_or(true);
    status.trackOnlyInSessions = prefs.trackOnlyInSessions.value_or(false);
    status.workspaceOn = flags_.workspaceLaunch();
    status.readWindowText = flags_.readWindowText();
    status.soundEnabled = prefs.soundEnabled.value_or(true);
    status.hotkeyEnabled = prefs.hotkeyEnabled.value_or(true);
    status.hotkeyAvailable = axTrusted;
    status.summonGesture = prefs.summonGesture ? parseSummonGesture(*prefs.summonGesture).value_or(SummonGesture::control) : SummonGesture::control;
    status.clearUntil = nextCalendarBoundary_;
    status.busyUntil = nextCalendarBusyUntil_;
    status.calendarAuthorized = seams_.calendar.authorization() == CalendarAuthorization::fullAccess;
    status.session = view;
    status.keptWorkspace = status.workspaceOn && !view.active && !workspaces_.hasActiveWorkspaceSession() && workspaces_.hasKeptForToday();
    status.guidedFirstSession = flags_.guidedFirstSession();
    status.firstSession = session ? sessionReader_->firstSession() : FirstSession::Read::unknown;
    status.guided = session ? store_->guidedState(session->userId) : FirstSession::Guided{};
    return status;
}

// Until the status item draws the snapshot, the refresh logs each change of
// the live session, so a run can be followed from its log.
void AppDelegate::refreshStatusIcon()
{
    const auto& active = sessionReader_->view().active;
    std::optional<std::string> live = active ? std::optional<std::string>(active->sessionId) : std::nullopt;
    if (live == statusSessionId_) return;
    statusSessionId_ = live;
    Log::line("status", live ? "live session " + *live : "no live session");
}
