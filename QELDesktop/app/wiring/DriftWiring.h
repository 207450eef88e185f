#pragma once

#include "app/wiring/UnitGuard.h"
#include "coach/AssistantActions.h"

#include <cstdint>
#include <memory>
#include <string>

struct AppSeams;
class AccountWiring;
class BackendWiring;
class CoachWiring;
class CommitmentsWiring;
class DriftMonitor;
class FeatureFlags;
class InterventionsWiring;
class JudgementWiring;
class PanelModel;
class SensingWiring;
class SessionWiring;
class GrowthWiring;
class StandInOnboarding;
struct ShellHooks;

// The drift monitor and the day's count of catches. At launch it sets the
// monitor's hooks into the coach's card and the session
// log, the coach's drift context, the hooks of earlier units that refresh
// the monitor, and the slots through which the coach and the main window
// answer a drift. Main thread; every hook holds this unit weakly.
class DriftWiring {
public:
    struct Parts {
        AccountWiring& account;
        SensingWiring& sensing;
        SessionWiring& sessions;
        CommitmentsWiring& commitments;
        CoachWiring& coach;
        JudgementWiring& judgement;
        InterventionsWiring& interventions;
        GrowthWiring& growth;
        StandInOnboarding& onboarding;
        PanelModel& panelModel;
        AssistantActions& assistantActions;
        ShellHooks& shell;
    };

    DriftWiring(AppSeams& seams, const FeatureFlags& flags, BackendWiring& backend, Parts parts);
    ~DriftWiring();
    DriftWiring(const DriftWiring&) = delete;
    DriftWiring& operator=(const DriftWiring&) = delete;

    // Launch, in order: what the tracker and the account ask of the
    // monitor; the stored switch and count; the monitor's hooks and the
    // judges'; what a change of intent reads again; the session roads' and
    // the commitments' refreshes of the monitor; the slots.
    void wireTracker();
    void wireAccount();
    void applyPrefs();
    void readCounts();
    void wire();
    void wireIntent();
    void wireSessions();
    void wireCommitments();
    void fillActions();

    // The day's catches; the count rolls over at the first catch of a new
    // day and is kept whole in driftstats.json after every catch.
    std::int64_t driftsToday() const { return driftsToday_; }
    const std::string& driftsDayKey() const { return driftsDayKey_; }
    void resetDriftsToday(const std::string& dayKey);
    std::int64_t driftsTodayOn(const std::string& dayKey) const { return driftsDayKey_ == dayKey ? driftsToday_ : 0; }

    const std::shared_ptr<DriftMonitor> monitor;

private:
    void wireMonitor();
    void noteDriftCaught();

    AppSeams& seams_;
    BackendWiring& backend_;
    Parts parts_;
    std::int64_t driftsToday_ = 0;
    std::string driftsDayKey_;
    UnitGuard guard_; // last: its callbacks stop first
};
