#pragma once

#include "app/wiring/UnitGuard.h"
#include "store/MacStatus.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct AppSeams;
struct AssistantActions;
struct AssistantTurnContext;
struct AssistantWorkingFacts;
struct CoachFacts;
class AccountWiring;
class AssistantModel;
class AssistantPanel;
class AssistantTurnRequest;
class BackendWiring;
class CommitmentsWiring;
struct AssistantSessionFacts;
class FeatureFlags;
class PanelModel;
class SensingWiring;
class SessionWiring;
class ShapingRequests;
struct ShellHooks;

// The coach: the turn request, the assistant's model, the shaping requests
// of the main window's brain dump and the coach's card (made by the coach
// panel's unit), with the assistant's slots that reach the units before
// it. Main thread; every slot and late completion holds this unit weakly.
class CoachWiring {
public:
    CoachWiring(AppSeams& seams, const FeatureFlags& flags, BackendWiring& backend, SensingWiring& sensing, SessionWiring& sessions,
        CommitmentsWiring& commitments, PanelModel& panel, AssistantActions& actions, ShellHooks& shell);
    ~CoachWiring();
    CoachWiring(const CoachWiring&) = delete;
    CoachWiring& operator=(const CoachWiring&) = delete;

    // What later units add to a coach turn: the drift monitor's context,
    // the status snapshot the app facts are read from, what the drift
    // monitor and the live workspace know of the session, and the apps
    // always allowed.
    std::function<std::optional<nlohmann::json>()> driftContext;
    std::function<MacStatus()> snapshot;
    std::function<void(AssistantSessionFacts&)> driftFacts;
    std::function<void(AssistantSessionFacts&)> workspaceFacts;
    std::function<std::vector<std::string>()> alwaysAllowed;

    // Launch: the main window's catch-up, then the card, the coach's slots
    // and the shaping requests; once every unit has filled its slots, the
    // table goes to the model.
    void wireCatchUp();
    void fillActions();
    void wireShaping();
    void handOverActions();

    // The summon of the panel and the status menu: to the open card, or a
    // fresh conversation in a newly shown one.
    void summon();

    // In dependency order: destruction runs in reverse.
    const std::shared_ptr<AssistantTurnRequest> turn;
    const std::unique_ptr<AssistantModel> assistant;
    std::shared_ptr<ShapingRequests> shaping; // made at launch
    std::unique_ptr<AssistantPanel> panel;    // made at launch by the coach panel's unit

private:
    // What a coach turn tells the server beside the transcript, read now.
    AssistantTurnContext turnContext();
    std::optional<CoachFacts> coachFacts(const std::string& commitmentId) const;
    AssistantWorkingFacts workingFacts() const;

    AppSeams& seams_;
    const FeatureFlags& flags_;
    BackendWiring& backend_;
    SensingWiring& sensing_;
    SessionWiring& sessions_;
    CommitmentsWiring& commitments_;
    PanelModel& panelModel_;
    AssistantActions& actions_;
    ShellHooks& shell_;
    UnitGuard guard_; // last: its callbacks stop first
};
