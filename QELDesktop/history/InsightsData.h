#pragma once

#include "platform/Clock.h"

#include <optional>
#include <string>
#include <vector>

// What the last thirty days of work add up to. Plain values; made by
// computeInsights and compared whole by the panel before it publishes.
struct InsightsData {
    struct OutcomeCount {
        std::string key; // "done", "progress", "letgo", "missed"
        std::string label;
        int count = 0;
        bool operator==(const OutcomeCount&) const = default;
    };
    struct DriftSource {
        std::string name;
        int count = 0;
        int minutes = 0;
        bool operator==(const DriftSource&) const = default;
    };
    struct ModeCount {
        std::string mode; // "guard" or "contract"
        int count = 0;
        bool operator==(const ModeCount&) const = default;
    };
    struct WeekPoint {
        int index = 0; // 0 the oldest week, 3 the week that ends now
        WallTime start;
        int sessions = 0;
        int moved = 0;
        bool operator==(const WeekPoint&) const = default;
    };

    int days = 30;
    int sessionsRun = 0;
    int sessionsThisWeek = 0;
    std::vector<OutcomeCount> outcomes;
    double completionRate = 0;
    int driftCount = 0;
    int driftMinutes = 0;
    std::optional<std::string> topDriftSource;
    int topDriftCount = 0;
    std::vector<DriftSource> driftSources;
    std::vector<ModeCount> byMode;
    std::vector<WeekPoint> weeks;
    std::string takeaway;
    bool personalizationReady = false;
    int sessionsToward = 0;
    int daysToward = 0;

    bool operator==(const InsightsData&) const = default;
};
