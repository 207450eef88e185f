/*
 * Builds the context each assistant turn carries: feature flags, the calendar, the current focus,
 * drift, the live session and, under full control, the app's switches and named workspaces. It
 * also holds the helpers the assistant slots use: a fresh-token provider, a stream latency
 * recorder, commitment and working facts, result reporting and summoning the coach panel. Values
 * are read from the sensing, session, backend and panel services each time they are asked; the
 * only stored value used is the calendar boundary kept by refreshCalendarEdge. The token and
 * latency helpers hold their backend objects weakly, so the returned functions never keep them
 * alive.
 */
#include "app/AppDelegate.h"

#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "coach/AssistantModel.h"
#include "coach/AssistantPanel.h"
#include "coach/AssistantTurnBody.h"
#include "coach/AssistantTurnRequest.h"
#include "coach_panel/AssistantWorkspaces.h"
#include "platform/LocalTime.h"
#include "sensing/ActivityTracker.h"
#include "sensing/CalendarReader.h"
#include "session/SessionClock.h"
#include "session/SessionReader.h"
#include "store/Latency.h"
#include "store/ZelkorDidLog.h"
#include "workspace/launch/WorkspaceRecipeStore.h"

#include <date/tz.h>

namespace {

// Caps on what one turn carries: at most eight of today's events and at most six named workspaces.
constexpr std::size_t kTurnEvents = 8;
constexpr std::size_t kTurnWorkspaces = 6;

// Resolves the local zone by its identifier; if the tz database cannot find it and throws, UTC is
// used so the turn is still built.
const date::time_zone& zoneNow()
{
    try {
        return *date::locate_zone(LocalTime::zoneIdentifier());
    } catch (const std::exception&) {
        return *date::locate_zone("UTC");
    }
}

} // namespace

// Read afresh for every turn, so a switch changed since launch counts at
// the next turn. Services not built yet (the drift monitor, the live
// workspace) add nothing.
AssistantTurnContext AppDelegate::assistantTurnContext()
{
    const auto now = seams_.clock.now();
    AssistantTurnContext c;
    c.progressiveShaping = flags_.progressiveShaping();
    c.fullControl = flags_.coachFullControl();
    c.workspaceLaunch = flags_.workspaceLaunch();
    c.dayDump = flags_.dayDump();
    // Seconds from now until the next meeting starts, set only when the calendar edge is a free
    // stretch; for example, seen at 13:20 with a meeting at 14:00 it is 2400 s.
    if (nextCalendarBoundary_) c.untilBoundary = std::chrono::duration_cast<Seconds>(*nextCalendarBoundary_ - now);
    for (const auto& event : sensingWiring_.calendarReader->todayEvents(now, kTurnEvents)) c.events.push_back({event.startMs, event.endMs, event.allDay});
    // The tracker is made on first use; a turn does not make it.
    if (sensingWiring_.trackerIfMade()) c.focus = sensingWiring_.trackerIfMade()->liveFocus();
    c.drift = driftMonitor_->driftTurnContext();

    const auto& live = sessionWiring_.sessionReader->view().active;
    if (live) {
        AssistantSessionFacts facts;
        facts.state = live->state;
        facts.remainingMs = SessionClock::remainingMs(*live, now);
        facts.committedLengthMs = SessionClock::committedLengthMs(*live);
        facts.pauses = live->pauses;
        c.sessionLive = AssistantTurnBody::sessionLive(facts);
    }
    if (c.fullControl) {
        // Only under full control does the turn carry the record of what was done and the app's
        // switches, each read from a fresh status.
        c.zelkorDid = sessionWiring_.zelkorDid->record().payload(now, live.has_value(), zoneNow());
        const auto status = makeStatus();
        auto& f = c.appFacts;
        f.detection = status.axTrusted;
        f.trackingPaused = status.paused;
        f.trackOnlyInSessions = status.trackOnlyInSessions;
        f.readWindowText = status.readWindowText;
        f.blocking = status.blockingEnabled;
        f.setup = status.workspaceOn;
        f.notificationsPreference = status.notificationsPreference;
        f.notificationsGranted = status.notificationsAuthorized;
        f.sounds = status.soundEnabled;
        // Open-at-login is left unset where the login item is unavailable, rather than being
        // reported as off.
        if (seams_.loginItem.available()) f.openAtLogin = seams_.loginItem.enabled();
        f.hotkey = status.hotkeyEnabled;
        f.gesture = status.summonGesture;
        f.theme = panelModel_.theme();
        f.textSize = panelModel_.textSize();
        f.ambient = panelModel_.ambientEnabled();
        f.calendarConnected = seams_.calendar.authorization() == CalendarAuthorization::fullAccess;
        f.appStoreLive = true;
    }
    // Named workspaces are read only with both flags on and a store folder set; a new recipe store
    // over that folder is made for each turn.
    if (c.fullControl && c.workspaceLaunch && !seams_.storeFolder.empty()) {
        c.workspaces = AssistantWorkspaces::payload(WorkspaceRecipeStore(seams_.storeFolder, seams_.clock).namedWorkspaces(), kTurnWorkspaces);
    }
    return c;
}

std::function<void(std::function<void(std::optional<std::string>)>)> AppDelegate::freshToken() const
{
    // The returned function gives nothing when the gate is gone or the token refresh fails, so its
    // caller learns only whether it has a usable token.
    return [weak = std::weak_ptr<TokenGate>(backendWiring_.gate)](std::function<void(std::optional<std::string>)> give) {
        auto gate = weak.lock();
        if (!gate) return give(std::nullopt);
        gate->ensureFreshToken([give = std::move(give)](TokenGate::TokenResult token) {
            give(token.ok() ? std::optional(token.value()) : std::nullopt);
        });
    };
}

BrainStream::LatencySample AppDelegate::streamLatency() const
{
    return [weak = std::weak_ptr<Latency>(backendWiring_.latency)](MonoTime startedAt, bool ok, std::optional<MonoTime> firstByteAt) {
        // Samples are recorded under the stream label, and are dropped once the latency recorder
        // is gone.
        if (auto latency = weak.lock()) latency->record("stream", startedAt, ok, firstByteAt);
    };
}

// The panel keeps no commitment rows yet, so the facts come from the
// session view alone.
std::optional<CoachFacts> AppDelegate::coachFacts(const std::string& commitmentId) const
{
    return CoachFacts::of(commitmentId, sessionWiring_.sessionReader->view(), {});
}

AssistantWorkingFacts AppDelegate::workingFacts() const
{
    // The tracker is made on first use; reading the facts does not make it.
    const auto focus = sensingWiring_.trackerIfMade() ? sensingWiring_.trackerIfMade()->liveFocus() : std::nullopt;
    // Formats a wall time as the locale's short time; for example, 570 minutes from midnight gives
    // hour 9, minute 30.
    const auto timeOfDay = [this](WallTime at) {
        const int minutes = LocalTime::minutesFromMidnight(at);
        return commitmentsWiring_.locale.shortTime(minutes / 60, minutes % 60);
    };
    return AssistantWorkingFacts::of(sessionWiring_.sessionReader->view(), focus ? &*focus : nullptr, nextCalendarBoundary_, seams_.clock.now(), timeOfDay,
        panelModel_.dump());
}

// Fire and forget: the server's answer changes nothing here.
void AppDelegate::reportCoachResults(const std::string& turnId, const nlohmann::json& results)
{
    backendWiring_.calls->callBrainJSON("coach_results", nlohmann::json{{"turnId", turnId}, {"results", results}}, [](std::optional<nlohmann::json>) {});
}

void AppDelegate::summonCoach()
{
    // A summon while the panel is already open re-summons the running assistant instead of
    // starting again; otherwise the panel is shown before the assistant begins.
    if (coachPanel_->isOpen()) return assistant_->summonAgain();
    coachPanel_->show();
    assistant_->begin();
}
