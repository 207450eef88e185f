#pragma once

#include "Json.h"

#include <cstdint>
#include <string>

// What one session event does to a stored session: its state word and its
// `data` document (pauses, stuck time, recovery actions, end, outcome). An
// event that does not apply in the current state changes nothing; the
// stuck span closes on exactly the event types that close it in the
// client's own count, whatever the state.
namespace SessionStateMachine {

struct Session {
    std::string state;
    Json data = Json::object();
};

// Applies `event` ({"type", ...}) at time `atMs`. True when anything changed.
bool apply(Session& session, const Json& event, std::int64_t atMs);

// The outcome codes that leave a commitment's session "completed" or
// "abandoned"; the other four give "progressed".
std::string stateForOutcome(const std::string& outcome);

} // namespace SessionStateMachine
