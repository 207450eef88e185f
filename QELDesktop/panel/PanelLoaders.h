#pragma once

#include "account/GatedCalls.h"
#include "backend/SupabaseClient.h"
#include "history/LedgerData.h"
#include "judgement/ActivitySegment.h"
#include "judgement/JudgedTimeline.h"
#include "judgement/NotADestination.h"
#include "judgement/OnContext.h"
#include "panel/PanelModel.h"
#include "store/ActivityEvent.h"
#include "records/SessionView.h"

#include <functional>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <vector>

class BrowserCatalog;
class TokenGate;

// The panel's data from the backend: the reports and learning through the
// planning function, the commitments, insights and record through the
// gated reads, and the summaries of a past or running session (drifts in
// a window, a record entry's recap, the close-out's recap data). Keeps no
// state between calls; each call answers exactly once.
//
// Main thread; every answer comes on the main queue. Owned through a
// shared_ptr: a late answer finds the loaders gone and answers its neutral
// value.
class PanelLoaders : public std::enable_shared_from_this<PanelLoaders> {
public:
    // The drift episodes of a window, summarised.
    struct DriftSummary {
        int count = 0;
        int fast = 0; // under 120 s
        std::optional<double> medianSec;
        std::vector<std::string> subjects; // newest first, each once
        bool operator==(const DriftSummary&) const = default;
    };
    static constexpr double kFastDriftMs = 120'000;

    // What the running program knows of a session, read at the moment of use.
    struct Hooks {
        // The judged and between timelines when they belong to the session.
        std::function<std::optional<JudgedTimeline>(const std::string& sessionId)> judgedTimeline;
        std::function<std::optional<NotADestination::Timeline>(const std::string& sessionId)> betweenTimeline;
        // The live session's learned allow list, the subjects the user
        // rejected and vouched for while it ran.
        std::function<std::vector<std::string>()> learnedAllow;
        std::function<std::vector<std::string>()> rejectedSubjects;
        std::function<std::vector<std::string>()> vouchedSubjects;
        // Activity not uploaded yet, oldest first.
        std::function<std::vector<ActivityEvent>()> queuedEvents;
        // One line of the panel's log per load.
        std::function<void(const std::string&)> log;
    };

    struct RecapData {
        std::optional<OnContextResult> result;
        std::optional<std::vector<OnContext::TrajectoryState>> trajectory;
    };

    PanelLoaders(GatedCalls& calls, SupabaseClient& supa, TokenGate& gate, const BrowserCatalog& browsers, MainQueue& queue, const Clock& clock);

    Hooks hooks;

    // Fills the model's nine loader hooks, each holding the loaders weakly.
    void fill(PanelModel& model);

    void loadWeekly(std::function<void(std::optional<PanelWeekly>)> completion);
    void loadMonthly(std::function<void(std::optional<PanelMonthly>)> completion);
    void loadLearn(std::function<void(std::optional<PanelLearned>)> completion);
    void answerInsight(const std::string& insightId, const std::string& response, std::function<void(std::optional<PanelModel::Policies>)> completion);
    void setPolicyEnabled(const std::string& policyId, bool enabled, std::function<void(std::optional<PanelModel::Policies>)> completion);
    void loadCommitments(std::function<void(std::optional<std::vector<SupabaseClient::CommitmentRow>>)> completion);
    void loadInsights(std::function<void(std::optional<InsightsData>)> completion);
    void loadLedger(std::function<void(std::optional<LedgerData>)> completion);
    void loadLedgerRecap(const LedgerData::Entry& entry, std::function<void(std::optional<std::string>)> completion);

    void driftsIn(std::optional<WallTime> from, std::optional<WallTime> to, std::function<void(DriftSummary)> completion);
    // The on-context result and trajectory of a session over its window
    // (milliseconds since 1970), with the activity still queued here.
    void loadRecapData(const SessionView::Active& active, const std::vector<std::string>& driftSubjects, double windowStartMs, double windowEndMs,
        std::function<void(RecapData)> completion);

    // ---- Pure rules
    static DriftSummary summarise(const std::vector<SupabaseClient::DriftRow>& rows, std::optional<WallTime> to);
    // Reads only times with fractional seconds.
    static std::optional<double> fractionalMs(const std::string& text);
    static std::optional<ActivitySegment> segment(const SupabaseClient::ActivityRow& row);
    static std::optional<ActivitySegment> segment(const ActivityEvent& event);
    // The queued events that belong to the session and are not on the
    // backend yet: those of the session, or without a session id those that
    // overlap the window, clipped to it.
    static std::vector<ActivitySegment> queuedSegments(const std::vector<ActivityEvent>& queued, const std::set<std::string>& uploaded,
        const std::string& sessionId, double windowStartMs, double windowEndMs);

private:
    void log(const std::string& line) const;

    GatedCalls& calls_;
    SupabaseClient& supa_;
    TokenGate& gate_;
    const BrowserCatalog& browsers_;
    MainQueue& queue_;
    const Clock& clock_;
};
