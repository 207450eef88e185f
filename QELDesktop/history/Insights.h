#pragma once

#include "backend/SupabaseClient.h"
#include "history/InsightsData.h"

#include <string>
#include <vector>

// Insights from session and drift rows (computeInsights), the rules that
// bucket a session and name a drift, and the readiness rule that says
// when there is enough history to speak of patterns. Pure; day keys are
// read in the process's local time zone.
namespace Insights {

enum class Bucket { done, progress, letGo, missed };

// By the row's outcome when present (an empty one included), else its state.
Bucket outcomeBucket(const SupabaseClient::HistorySession& row);
// A phone drift is named by its app first, any other by its detail first.
std::string driftSourceName(const SupabaseClient::DriftRow& row);

} // namespace Insights

InsightsData computeInsights(const std::vector<SupabaseClient::HistorySession>& history, const std::vector<SupabaseClient::DriftRow>& drifts, WallTime now);

namespace InsightsReadiness {

struct Progress {
    int sessions = 0;
    int days = 0;
    bool ready = false;
    bool operator==(const Progress&) const = default;
};
Progress progress(const std::vector<SupabaseClient::HistorySession>& history);
// The sentence shown while the history is not ready.
std::string waitingLine(int sessions, int days);

} // namespace InsightsReadiness
