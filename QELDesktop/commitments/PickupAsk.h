#pragma once

#include "platform/Clock.h"
#include "session/Move.h"

#include <optional>
#include <string>
#include <vector>

// What the pick-up asks are made from.
namespace PickupAsk {

// A session that ended.
struct Ended {
    std::string commitmentId; // never empty
    std::string state;        // the session's finished state word
    WallTime endedAt;
    std::optional<std::string> rightNow; // the last non-blank recovery suggestion, trimmed
};

// A commitment as the asks name it.
struct Commitment {
    std::string id;
    std::optional<std::string> status;
    std::string label; // the outcome statement when not empty, else the title, else empty
    std::optional<std::string> firstAction; // never empty
    std::vector<Move> moves;
};

} // namespace PickupAsk
