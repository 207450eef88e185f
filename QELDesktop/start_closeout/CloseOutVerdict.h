#pragma once

#include "judgement/OnContext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program's own read of a finished session: the outcome it suggests
// ("meaningful_progress" or "small_progress", never "completed"), how sure
// it is, and up to two sentences grounding it in what was measured.
struct SessionRead {
    enum class Confidence { low, medium, high };

    std::string outcome;
    Confidence confidence = Confidence::low;
    std::vector<std::string> lines;

    static std::string_view rawValue(Confidence confidence); // "low", "medium", "high"
    bool operator==(const SessionRead&) const = default;
};

// The close-out's verdict lives in a namespace of its own: the pick-up ask
// has a `Verdict` of its own at the top level.
namespace CloseOut {

struct ReadInput {
    std::optional<OnContextResult> recap;
    double elapsedMs = 0; // active time at the moment the close-out loads
    std::optional<std::int64_t> plannedMinutes;
    std::int64_t driftCount = 0;
};

// Pure: no state, no side effects; safe on any thread. Every doubtful
// situation yields no read rather than a guess.
namespace Verdict {

constexpr double kMinimumActiveMs = 300'000;
constexpr double kThinEffortTrackedMs = 1'200'000;

// None under five minutes, without a recap or its share, with no tracked
// time, when the evidence contradicts itself, or when tracking covers less
// than a third of the active time.
std::optional<SessionRead> read(const ReadInput& input);
// Half or more of the tracked time was on context yet caught as drift.
bool evidenceContradicts(const OnContextResult& recap);
// At most two: the focus line, the effort line, the drift line.
std::vector<std::string> groundingLines(const OnContextResult& focus, std::int64_t driftCount);
std::optional<std::string> effortGroundingLine(const OnContextResult& recap);

} // namespace Verdict
} // namespace CloseOut
