#pragma once

#include <string>
#include <vector>

// What the coach must settle with the user before a start: the names of
// what the workspace would open, in order, and how many of its resources
// need a choice, are unavailable or need a destination.
struct CoachPrepare {
    std::string commitmentId;
    std::vector<std::string> opening;
    int fixable = 0;

    bool operator==(const CoachPrepare&) const = default;
};
