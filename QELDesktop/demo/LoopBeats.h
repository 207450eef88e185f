#pragma once

#include <array>

// The beat rail's reading of a moment: which of the four beats (commit,
// protect, recover, improve) is lit and how far through it the moment is.
// Only the current beat is lit; earlier ones are not kept filled. Pure.
namespace LoopBeats {

enum class Axis { horizontal, vertical };

struct Progress {
    int beat = 0;
    double fraction = 0; // 0 to 1
    bool operator==(const Progress&) const = default;
};

// Under reduce motion the beat shows full.
Progress progress(double t, bool reduceMotion);

} // namespace LoopBeats
