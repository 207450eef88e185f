/*
 * Builds the JSON body a coach turn sends beside its transcript. sessionLive condenses
 * live-session facts into whole minutes, an open pause's reason and capped lists. make assembles
 * the request from an AssistantTurnContext, adding each key only when its switch or optional value
 * is set. Under full control it also folds the action log into sessionLive and adds the app facts.
 * minutesAvailable gives make the whole minutes until the next calendar boundary.
 */
#include "coach/AssistantTurnBody.h"

#include "coach/CoachPlan.h"

#include <algorithm>
#include <cmath>

using json = nlohmann::json;

namespace {

// Caps on the lists sent: the first 8 open workspace subjects and the first 6 allowed subjects;
// later entries are dropped.
constexpr std::size_t kWorkspaceOpenLimit = 8;
constexpr std::size_t kAllowedLimit = 6;
constexpr double kMinuteMs = 60'000.0;

// Copies at most limit leading entries, and a shorter list comes back whole: 3 entries with limit
// 8 gives all 3.
std::vector<std::string> first(const std::vector<std::string>& list, std::size_t limit)
{
    return {list.begin(), list.begin() + std::ptrdiff_t(std::min(limit, list.size()))};
}

} // namespace

json AssistantTurnBody::sessionLive(const AssistantSessionFacts& f)
{
    json out = {{"state", f.state}};
    // Rounds to the nearest minute, halves away from zero: 150,000 ms is 2.5 and gives 3.
    if (f.remainingMs) out["remainingMin"] = std::int64_t(std::round(*f.remainingMs / kMinuteMs));
    if (f.remainingMs && f.committedLengthMs) {
        // Elapsed is the committed length minus the remaining time, clamped at 0 so a remaining
        // time longer than the commitment never goes negative: 25 min committed with 10 left gives
        // 15.
        out["elapsedMin"] = std::max<std::int64_t>(0, std::int64_t(std::round((*f.committedLengthMs - *f.remainingMs) / kMinuteMs)));
    }
    // The open pause is the first span with no resumedAt, and its reason is sent only when present
    // and non-empty.
    const auto open = std::find_if(f.pauses.begin(), f.pauses.end(), [](const SessionView::PauseSpan& span) { return !span.resumedAt; });
    if (open != f.pauses.end() && open->reason && !open->reason->empty()) out["pauseReason"] = *open->reason;
    // Workspace facts are sent only while a workspace is live, and zero counts are left out.
    if (f.workspaceLive) {
        if (!f.workspaceOpen.empty()) out["workspaceOpen"] = first(f.workspaceOpen, kWorkspaceOpenLimit);
        if (f.hiddenApps > 0) out["hiddenApps"] = f.hiddenApps;
        if (f.minimizedWindows > 0) out["minimizedWindows"] = f.minimizedWindows;
    }
    if (f.driftsThisSession > 0) out["driftsThisSession"] = f.driftsThisSession;
    if (!f.allowedSubjects.empty()) out["allowedSubjects"] = first(f.allowedSubjects, kAllowedLimit);
    return out;
}

std::optional<std::int64_t> AssistantTurnBody::minutesAvailable(const std::optional<Seconds>& untilBoundary)
{
    if (!untilBoundary) return std::nullopt;
    // Truncates toward zero: 119 s gives 1, 59 s gives 0 and so no value, and a boundary already
    // past, with negative seconds, also gives none.
    const auto minutes = std::int64_t(untilBoundary->count() / 60.0); // toward zero
    return minutes > 0 ? std::optional<std::int64_t>(minutes) : std::nullopt;
}

json AssistantTurnBody::make(const json& turns, const AssistantTurnContext& c)
{
    json body = json::object();
    body["turns"] = turns;
    body["scope"] = "free";
    if (c.progressiveShaping) body["capabilities"] = json::array({"shape.v2"});
    if (const auto minutes = minutesAvailable(c.untilBoundary)) body["minutesAvailable"] = *minutes;
    if (!c.events.empty()) {
        auto boundaries = json::array();
        for (const auto& event : c.events) boundaries.push_back({{"startMs", event.startMs}, {"endMs", event.endMs}, {"allDay", event.allDay}});
        body["dayContext"] = {{"boundaries", std::move(boundaries)}};
    }
    if (c.focus) body["focus"] = *c.focus;
    if (c.drift) body["drift"] = *c.drift;
    if (c.sessionLive) body["sessionLive"] = *c.sessionLive;
    if (c.fullControl) {
        // Under full control sessionLive is always sent. It is the facts set just above, or an
        // empty object when none were given, with zelkorDid added, and it replaces the key written
        // before.
        auto live = c.sessionLive.value_or(json::object());
        live["zelkorDid"] = c.zelkorDid;
        body["sessionLive"] = std::move(live);
        body["appFacts"] = AppFacts::payload(c.appFacts);
    }
    if (c.dayDump) body["dumpSurface"] = true;
    if (c.fullControl) {
        body["canExtend"] = true;
        body["canMoveLoop"] = true;
        // The declared verbs depend on the workspace-launch and day-dump switches.
        body["coachVerbs"] = CoachVerbs::declared(c.workspaceLaunch, c.dayDump);
    }
    // The workspace surface needs both full control and workspace launch, and the workspace list
    // goes out only when one was gathered.
    if (c.fullControl && c.workspaceLaunch) {
        body["workspaceSurface"] = true;
        if (c.workspaces) body["workspaces"] = *c.workspaces;
    }
    return body;
}
