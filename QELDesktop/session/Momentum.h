#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The figures a finished session is scored from.
struct MomentumInput {
    std::optional<double> onContextPct; // share on context, 0…1 (clamped); absent when nothing was judged
    double activeMs = 0;
    std::optional<std::int64_t> plannedMinutes;
    std::int64_t driftCount = 0;
    std::int64_t fastRecoveries = 0;
    std::optional<double> medianRecoverySec;
    bool overrideUsed = false;
    bool concluded = false;
    std::optional<double> judgedMs;  // carried for the session read; not scored
    std::optional<double> neutralMs; // carried for the session read; not scored

    bool operator==(const MomentumInput&) const = default;
};

enum class MomentumKey { context, flow, delivery, close };

struct MomentumRead {
    struct Part {
        MomentumKey key;
        double weight;
        double value; // 0…100

        bool operator==(const Part&) const = default;
    };

    std::int64_t score = 0;  // 5…100
    std::vector<Part> parts; // context, flow, delivery (with a plan), close

    bool operator==(const MomentumRead&) const = default;
};

// A finished session's momentum: one number from 5 to 100, the weighted mean
// of how much of it was on context, how it flowed past drifts, how much of
// the plan it delivered and whether it was brought to an end. Pure.
namespace Momentum {

std::string_view rawValue(MomentumKey key); // "context", "flow", "delivery", "close"
double weight(MomentumKey key);              // 0.45, 0.25, 0.2, 0.1

// Nothing under ten minutes of active time or without an on-context share.
std::optional<MomentumRead> read(const MomentumInput& input);

} // namespace Momentum
