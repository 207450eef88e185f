/*
 * Maps a session's state string to the field's look. Paused wins over everything; then come
 * active, the troubled states, interrupted and the ended states. Any other string falls back to
 * grey, falling and calm.
 */
#include "visuals/LiveBg.h"

#include <array>
#include <string_view>

LiveBg LiveBg::forState(const std::string& state, bool paused)
{
    using I = LiveBgIntensity;
    if (paused) return {false, false, I::muted};
    if (state == "active") return {true, true, I::calm};
    constexpr std::array<std::string_view, 5> troubled{"possible_drift", "drift_confirmed", "stuck", "recovering", "failed_to_sync"};
    for (const auto s : troubled)
        if (state == s) return {true, true, I::muted};
    if (state == "interrupted") return {false, false, I::muted};
    constexpr std::array<std::string_view, 4> ended{"completed", "progressed", "abandoned", "missed"};
    for (const auto s : ended)
        if (state == s) return {false, false, I::still};
    return {false, false, I::calm};
}
