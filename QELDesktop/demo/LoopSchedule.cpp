/*
 * Answers the loop demo's questions about a moment by walking the steps table in order. fold wraps
 * any moment into one cycle, and start and duration find a phase's offset and length. phase,
 * typedCount and countdown build on these three. total and finalMoment are computed on their first
 * call and kept in function statics.
 */
#include "demo/LoopSchedule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace LoopPhases {

std::string_view name(LoopPhase phase)
{
    // Indexed by the phase's raw value, so this order must match the enum's order and the raw
    // value must be below 11.
    static constexpr std::array<std::string_view, 11> names{
        "commitArrive", "commitTyping", "commitThinking", "commitProposal", "protectRetract", "protectWork",
        "recoverTab",   "recoverCard",  "recoverAnswered", "recoverLeave",  "improveRecap",
    };
    return names[static_cast<std::size_t>(raw(phase))];
}

} // namespace LoopPhases

namespace LoopSchedule {

double total()
{
    static const double sum = [] {
        double s = 0;
        for (const auto& step : steps) s += step.seconds;
        return s;
    }();
    return sum;
}

double finalMoment()
{
    static const double moment = start(LoopPhase::improveRecap) + 1.0;
    return moment;
}

double fold(double t)
{
    // NaN and the infinities fold to the cycle's start.
    if (!std::isfinite(t)) return 0;
    // fmod keeps the sign of t, so -1 gives -1 here and then 13.2 on the next line.
    double x = std::fmod(t, total());
    if (x < 0) x += total();
    return x;
}

double start(LoopPhase phase)
{
    double sum = 0;
    for (const auto& step : steps) {
        // A phase missing from the table gives the whole cycle length.
        if (step.phase == phase) return sum;
        sum += step.seconds;
    }
    return sum;
}

double duration(LoopPhase phase)
{
    for (const auto& step : steps) {
        if (step.phase == phase) return step.seconds;
    }
    return 0;
}

LoopPhase phase(double t)
{
    const double x = fold(t);
    double end = 0;
    for (const auto& step : steps) {
        end += step.seconds;
        // Strict greater-than puts a boundary in the later phase: at x = 0.6, end equals x after
        // the first step, so commitTyping is returned.
        if (end > x) return step.phase;
    }
    // Reached only when rounding leaves x at or past the summed lengths.
    return LoopPhase::improveRecap;
}

int typedCount(double t)
{
    constexpr int n = static_cast<int>(std::string_view(kTypedLine).size());
    const auto p = phase(t);
    if (p == LoopPhase::commitArrive) return 0;
    // Relies on the enum's order: every phase after commitTyping shows the whole line.
    if (p > LoopPhase::commitTyping) return n;
    // Example: t = 1.4 gives (1.4 - 0.6) / 1.6 = 0.5, and 16 × 0.5 shows 8 characters.
    const double fraction = (fold(t) - start(LoopPhase::commitTyping)) / duration(LoopPhase::commitTyping);
    return static_cast<int>(std::floor(n * std::min(fraction, 1.0)));
}

std::optional<std::string> countdown(double t)
{
    const auto p = phase(t);
    if (p < LoopPhase::protectRetract || p > LoopPhase::recoverLeave) return std::nullopt;
    // protectRetract starts at 5.8. At t = 7.0, elapsed is 1 and s is 2698, which formats as
    // "44:58".
    const auto elapsed = static_cast<int>(std::trunc(fold(t) - start(LoopPhase::protectRetract)));
    const int s = std::max(kCountdownStart - elapsed, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return std::string(text);
}

} // namespace LoopSchedule
