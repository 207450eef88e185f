#pragma once

#include "app/wiring/UnitGuard.h"
#include "panel/PanelModel.h"
#include "session/FinishPlace.h"

#include <memory>
#include <optional>
#include <string>

struct AppSeams;
struct AssistantActions;
struct ShellHooks;
class BackendWiring;
class CoachWiring;
class FeatureFlags;
class FloatingCardHost;
class JudgementWiring;
class KitWiring;
class SessionWiring;
class WorkspaceWiring;

// Putting the computer back: a workspace a session left (or the last run
// left unfinished) is offered back, on the main window or on a card where
// the session finished, and restored or kept. Main thread; every hook and
// slot holds this unit weakly.
class PutBackWiring {
public:
    struct Parts {
        BackendWiring& backend;
        SessionWiring& sessions;
        CoachWiring& coach;
        JudgementWiring& judgement;
        KitWiring& kit;
        WorkspaceWiring& workspaces;
        PanelModel& panelModel;
        AssistantActions& assistantActions;
        ShellHooks& shell;
    };

    PutBackWiring(const FeatureFlags& flags, Parts parts);
    ~PutBackWiring();
    PutBackWiring(const PutBackWiring&) = delete;
    PutBackWiring& operator=(const PutBackWiring&) = delete;

    // Launch: the finish road's offer, the offer left from the last run,
    // then the slots.
    void wire();
    void offerAtLaunch();
    void fillActions();
    // The session reader answered: an offer held back for it goes now.
    void sessionRead();

    // The card that offers to put the computer back where a session ended.
    const std::shared_ptr<FloatingCardHost> card; // shared: destroyed where its type is known

private:
    std::optional<PanelModel::WorkspaceLive> offerFor(const std::optional<std::string>& concluded);
    // Hides the coach card first: the offer stands where the session finished.
    void present(const PanelModel::WorkspaceLive& offer, const FinishPlace::Anchor& at);
    void noteRestore(int left);
    void restore();

    const FeatureFlags& flags_;
    Parts parts_;
    bool awaitsReader_ = false; // the launch's offer waits for the first session read
    UnitGuard guard_; // last: its callbacks stop first
};
