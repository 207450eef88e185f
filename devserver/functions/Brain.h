#pragma once

#include "functions/BrainCall.h"
#include "http/ApiRequest.h"
#include "http/ApiResponse.h"
#include "platform/Clock.h"

#include <map>
#include <string>

class Database;
class DaySweep;

// The `brain` function: one envelope ({"action", "dayKey",
// "tzOffsetMinutes", "stream"?, the action's own keys}) for every action.
// Each action runs in one transaction. A plain request gets the action's
// reply as a JSON object; a streamed one (Accept: text/event-stream, or
// "stream": true) of an action that streams (assistant_turn, shape_turn)
// gets the action's frames and then one "done" frame that carries the same
// reply; other actions answer a streamed request plainly. Refusals are never a 200. An action that is not
// registered gets 400 naming it. Other subsystems add their actions with
// add().
class Brain {
public:
    Brain(Database& db, const Clock& clock, DaySweep& sweep) : db_(db), clock_(clock), sweep_(sweep) {}

    void add(const std::string& action, BrainAction handler);
    ApiResponse handle(const Caller& caller, const ApiRequest& request);

    // Whether the request asks for a streamed reply.
    static bool wantsStream(const ApiRequest& request, const Json& body);
    static bool streams(const std::string& action);

private:
    Database& db_;
    const Clock& clock_;
    DaySweep& sweep_;
    std::map<std::string, BrainAction> actions_;
};
