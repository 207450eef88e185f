/*
 * Applies one event to a session's state string and its data document, where data holds the pauses
 * list, a stuck timer and recovery actions. apply() first closes any running stuck span for the
 * event types that leave being stuck. It then handles the event only if the current state allows
 * it. An event refused by its state check still returns true when closing the span changed data.
 * Unknown types return false.
 */
#include "session/SessionStateMachine.h"

#include "JsonRead.h"
#include "WireTime.h"
#include "platform/Utf8Text.h"
#include "session/SessionStates.h"

#include <algorithm>

namespace SessionStateMachine {

namespace {

bool isOneOf(const std::string& state, std::initializer_list<const char*> states)
{
    return std::any_of(states.begin(), states.end(), [&](const char* s) { return state == s; });
}

// Replaces a missing or non-array value with an empty array, so callers can push to it and iterate
// it.
Json& arrayAt(Json& data, const char* key)
{
    if (!data.contains(key) || !data[key].is_array()) data[key] = Json::array();
    return data[key];
}

// Searches from the end for the latest pause without resumedAt and returns nullptr when none is
// open. It also creates the pauses array if it is missing.
Json* openPause(Json& data)
{
    Json& pauses = arrayAt(data, "pauses");
    for (auto it = pauses.rbegin(); it != pauses.rend(); ++it) {
        if (it->is_object() && !it->contains("resumedAt")) return &*it;
    }
    return nullptr;
}

// Adds the running stuck span to stuckMs and clears stuckAt. For example, stuckAt 1000, atMs 4000
// and stuckMs 500 give stuckMs 3500. A time before stuckAt adds 0.
bool closeStuckSpan(Json& data, std::int64_t atMs)
{
    const auto stuckAt = JsonRead::integer(data, "stuckAt");
    if (!stuckAt) return false;
    // Times are brought into the range a client may name, so the span
    // cannot overflow, and the total stops at the longest span there is
    // however many spans a log holds.
    const auto sane = [](std::int64_t ms) { return std::clamp(ms, WireTime::kEarliestMs, WireTime::kLatestMs); };
    const std::int64_t sofar = std::clamp<std::int64_t>(JsonRead::integer(data, "stuckMs").value_or(0), 0, WireTime::kLatestMs);
    const std::int64_t span = std::max<std::int64_t>(0, sane(atMs) - sane(*stuckAt));
    data["stuckMs"] = std::min(sofar + span, WireTime::kLatestMs);
    data.erase("stuckAt");
    return true;
}

// Stamps actualEnd, closes an open pause and the stuck span at that same moment, then sets the new
// state.
void end(Session& session, std::int64_t atMs, const char* newState)
{
    session.data["actualEnd"] = atMs;
    if (Json* pause = openPause(session.data)) (*pause)["resumedAt"] = atMs;
    closeStuckSpan(session.data, atMs);
    session.state = newState;
}

} // namespace

// Anything other than completed or abandoned, including an unknown outcome, maps to progressed.
std::string stateForOutcome(const std::string& outcome)
{
    if (outcome == "completed") return "completed";
    if (outcome == "abandoned") return "abandoned";
    return "progressed";
}

bool apply(Session& session, const Json& event, std::int64_t atMs)
{
    const std::string type = JsonRead::string(event, "type").value_or("");
    const std::string& state = session.state;
    Json& data = session.data;
    // Data that is not an object is reset to {} before any key is read or written.
    if (!data.is_object()) data = Json::object();

    bool changed = false;
    // These types close the span whatever the state, before the state checks below.
    if (isOneOf(type, {"context_resumed", "end_session", "abandon", "interrupt", "sync_failed", "recovery_failed"}))
        changed = closeStuckSpan(data, atMs);

    if (type == "pause") {
        if (!isOneOf(state, {"active", "possible_drift", "drift_confirmed", "recovering"})) return changed;
        // A second pause while one is open adds no entry but still sets paused. The reason is cut
        // by Utf8Text::prefix to 200.
        if (!openPause(data)) {
            Json pause{{"at", atMs}};
            if (auto reason = JsonRead::string(event, "reason")) pause["reason"] = Utf8Text::prefix(*reason, 200);
            arrayAt(data, "pauses").push_back(pause);
        }
        session.state = "paused";
        return true;
    }
    if (type == "resume") {
        if (!isOneOf(state, {"paused", "interrupted"})) return changed;
        if (Json* pause = openPause(data)) (*pause)["resumedAt"] = atMs;
        session.state = "active";
        return true;
    }
    if (type == "report_stuck") {
        if (!isOneOf(state, {"active", "possible_drift", "drift_confirmed", "recovering"})) return changed;
        // A running stuckAt is kept, so reporting stuck again does not restart the timer.
        if (!data.contains("stuckAt")) data["stuckAt"] = atMs;
        session.state = "stuck";
        return true;
    }
    if (type == "clarify_action") {
        if (!SessionStates::isRunning(state)) return changed;
        // The recovery object is appended only when present; the state becomes recovering either
        // way.
        if (const Json* recovery = JsonRead::object(event, "recovery")) arrayAt(data, "recoveryActions").push_back(*recovery);
        session.state = "recovering";
        return true;
    }
    if (type == "context_resumed") {
        if (!isOneOf(state, {"stuck", "recovering"})) return changed;
        session.state = "active";
        return true;
    }
    if (type == "end_session" || type == "abandon") {
        if (!SessionStates::isOpen(state)) return changed;
        end(session, atMs, type == "abandon" ? "abandoned" : "progressed");
        return true;
    }
    if (type == "interrupt") {
        if (!SessionStates::isOpen(state)) return changed;
        session.state = "interrupted";
        return true;
    }
    if (type == "complete") {
        const auto outcome = JsonRead::string(event, "outcome");
        // Without an outcome the event changes nothing beyond any stuck span already closed.
        if (!outcome) return changed;
        // An open session is first ended as progressed, which stamps actualEnd. The outcome then
        // sets the final state, even for a session that was not open.
        if (SessionStates::isOpen(state)) end(session, atMs, "progressed");
        data["outcome"] = *outcome;
        session.state = stateForOutcome(*outcome);
        return true;
    }
    return changed;
}

} // namespace SessionStateMachine
