#pragma once

#include <string>

enum class LiveBgIntensity { calm, muted, still };

// How the ambient field behind the Today pane looks for a live session:
// coloured or grey, rising or falling, and how lively.
struct LiveBg {
    bool colored = false;
    bool rising = false;
    LiveBgIntensity intensity = LiveBgIntensity::calm;

    bool operator==(const LiveBg&) const = default;

    // A paused session is grey, falling and muted whatever its state;
    // states compare exactly.
    static LiveBg forState(const std::string& state, bool paused);
};
