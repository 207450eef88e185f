/*
 * Scores a finished session by building one weighted part per measure present and taking the
 * rounded weighted mean over those parts, so without a plan the other three weights are divided by
 * 0.8 rather than 1.
 */
#include "session/Momentum.h"

#include "platform/RawValueTable.h"

#include <algorithm>
#include <cmath>

namespace Momentum {

namespace {

constexpr double kMinimumActiveMs = 600000; // ten minutes
constexpr double kDriftCost = 18;
constexpr double kFastMedianSec = 60;

constexpr RawValueTable<MomentumKey, 4> kRaw{{{
    {MomentumKey::context, "context"},
    {MomentumKey::flow, "flow"},
    {MomentumKey::delivery, "delivery"},
    {MomentumKey::close, "close"},
}}};

double flowValue(const MomentumInput& in)
{
    const double drifts = double(std::max<std::int64_t>(in.driftCount, 0));
    // Each fast recovery, up to the drift count, refunds part of a drift's 18 points: 0.75 with a
    // median under 60 s, else 0.6. Example: 3 drifts, 2 fast, median 40 s gives 100 − (54 − 36 ×
    // 0.75) = 73.
    const double credit = in.driftCount >= 0 && in.fastRecoveries >= 0 ? kDriftCost * double(std::min(in.driftCount, in.fastRecoveries)) : 0.0;
    const double factor = in.medianRecoverySec && *in.medianRecoverySec < kFastMedianSec ? 0.75 : 0.6;
    return std::max(0.0, 100.0 - (kDriftCost * drifts - credit * factor));
}

double closeValue(const MomentumInput& in)
{
    if (!in.concluded) return 0;
    return in.overrideUsed ? 40 : 100;
}

} // namespace

std::string_view rawValue(MomentumKey key) { return kRaw.raw(key); }

double weight(MomentumKey key)
{
    switch (key) {
    case MomentumKey::context: return 0.45;
    case MomentumKey::flow: return 0.25;
    case MomentumKey::delivery: return 0.2;
    case MomentumKey::close: return 0.1;
    }
    return 0;
}

std::optional<MomentumRead> read(const MomentumInput& input)
{
    // The negated comparison also turns away a NaN active time; a NaN share is turned away too.
    if (!(input.activeMs >= kMinimumActiveMs) || !input.onContextPct || std::isnan(*input.onContextPct)) return std::nullopt;

    MomentumRead out;
    auto add = [&out](MomentumKey key, double value) { out.parts.push_back({key, weight(key), value}); };
    add(MomentumKey::context, 100.0 * std::clamp(*input.onContextPct, 0.0, 1.0));
    add(MomentumKey::flow, flowValue(input));
    if (input.plannedMinutes && *input.plannedMinutes > 0) {
        // Active minutes over planned, capped at 100: 30 active minutes on a 60-minute plan gives
        // 50.
        add(MomentumKey::delivery, 100.0 * std::min(1.0, (input.activeMs / 60000.0) / double(*input.plannedMinutes)));
    }
    add(MomentumKey::close, closeValue(input));

    double weighted = 0;
    double weights = 0;
    for (const auto& part : out.parts) {
        weighted += part.weight * part.value;
        weights += part.weight;
    }
    // std::round takes halves away from zero.
    out.score = std::clamp<std::int64_t>(std::llround(weighted / weights), 5, 100);
    return out;
}

} // namespace Momentum
