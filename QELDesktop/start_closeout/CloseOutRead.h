#pragma once

#include "judgement/OnContext.h"
#include "session/Momentum.h"
#include "start_closeout/AllowOffer.h"
#include "start_closeout/CloseOutVerdict.h"

#include <optional>
#include <string>
#include <vector>

// What the program knows of a session just finished, handed to the
// close-out: the on-context recap, its own read, the momentum score with
// the figures it came from, and the trajectory. The empty read has none.
struct CloseOutRead {
    std::optional<OnContextResult> recap;
    std::optional<SessionRead> read;
    std::optional<MomentumRead> momentum;
    std::optional<MomentumInput> momentumInput;
    std::optional<std::vector<OnContext::TrajectoryState>> trajectory;
};

// The server's answer to the session read; every part none on a failure.
struct SessionReadReply {
    std::optional<std::string> observation;
    std::optional<std::string> dumpRoom;
    std::optional<AllowOffer> allowOffer;
    bool operator==(const SessionReadReply&) const = default;
};
