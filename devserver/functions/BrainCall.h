#pragma once

#include "Json.h"
#include "auth/Caller.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One `brain` call as an action sees it: the whole body (the envelope's
// keys and the action's own, side by side), the user, and the user's today.
struct BrainCall {
    const Caller& caller;
    const Json& body;
    std::string action;
    std::string today; // "yyyy-MM-dd" in the user's zone
    int tzOffsetMinutes = 0;
    std::int64_t nowMs = 0;
};

// An action's plain reply, and the frames a streamed request sees before
// the final "done" frame that carries the same reply.
struct BrainReply {
    Json body = Json::object();
    std::vector<Json> leadFrames;
};

using BrainAction = std::function<BrainReply(const BrainCall&)>;
