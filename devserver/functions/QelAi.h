#pragma once

#include "Json.h"
#include "auth/Caller.h"
#include "http/ApiRequest.h"
#include "http/ApiResponse.h"

class ProfileState;

// The `qel-ai` function: a next step when the user is stuck ("recovery",
// plain or streamed) or asks what comes next ("next_move"). The proposals
// come from fixed rules, worded apart from the program's own fallbacks so a
// test can tell them apart.
class QelAi {
public:
    static constexpr size_t kMaxActionLength = 200;

    explicit QelAi(ProfileState& profiles) : profiles_(profiles) {}

    ApiResponse handle(const Caller& caller, const ApiRequest& request);

    // {"nextAction", "kind", "clarifyingQuestion"?} for a mode and snapshot.
    static Json recovery(const Json& snapshot);
    static Json nextMove(const Json& snapshot);

private:
    ProfileState& profiles_;
};
