#pragma once

#include <string>

// The user's growth as the tree draws it: points from finished sessions and
// completed commitments, the stage those points reach, how far they have
// got towards the next, and a vitality from the days worked lately.
struct Growth {
    int points = 0;        // never below 0 nor below the server's floor
    int stage = 0;         // 0 to 7
    std::string stageName; // the stage's name
    double progress = 0;   // 0 to 1 within the stage
    double vitality = 0.35; // 0.35 to 1
    int finished = 0;      // sessions "completed" or "progressed"

    bool operator==(const Growth&) const = default;
};
