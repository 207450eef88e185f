#pragma once

#include "app/wiring/UnitGuard.h"
#include "judgement/ForegroundClassifier.h"
#include "records/WorkspaceSubject.h"
#include "workspace/model/WorkspaceCandidate.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct AppSeams;
struct AssistantActions;
class BackendWiring;
class CoachWiring;
class DriftWiring;
class FeatureFlags;
class InterventionsWiring;
class JudgementWiring;
class PanelModel;
class SensingWiring;
class SessionWiring;
class WorkspaceWiring;

// The workspace during a session: what the drift monitor counts as part
// of the work, the hides it records, the question whether something in
// front belongs to the work, and the additions and removals for this
// session, with the main window's and the coach's slots for them. Main
// thread; every hook and late completion holds this unit weakly.
class WorkspaceSessionWiring {
public:
    struct Parts {
        BackendWiring& backend;
        SensingWiring& sensing;
        SessionWiring& sessions;
        CoachWiring& coach;
        JudgementWiring& judgement;
        InterventionsWiring& interventions;
        DriftWiring& drift;
        WorkspaceWiring& workspaces;
        PanelModel& panelModel;
        AssistantActions& assistantActions;
    };

    WorkspaceSessionWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts);
    WorkspaceSessionWiring(const WorkspaceSessionWiring&) = delete;
    WorkspaceSessionWiring& operator=(const WorkspaceSessionWiring&) = delete;

    // Launch: the drift monitor's and the controller's hooks, then the slots.
    void wire();
    void fillActions();

private:
    static std::optional<WorkspaceSubject> subjectOf(const std::string& text, bool isSite);
    std::vector<std::string> allowances() const;
    bool isWorkspaceSite(const std::string& host) const;
    bool isWorkspaceApp(const std::string& name) const;
    void foregroundObserved(const std::string& entry, const std::string& label, const std::string& bundle, bool isSite,
        const std::optional<ForegroundClassifier::Outcome>& outcome);
    void refreshAddable();
    void mirrorQuestion();
    void answerQuestion(WorkspaceCandidateDecision decision);
    void addCurrent(bool keep);

    AppSeams& seams_;
    const FeatureFlags& flags_;
    Parts parts_;
    UnitGuard guard_; // last: its callbacks stop first
};
