#pragma once

#include "app/wiring/UnitGuard.h"
#include "records/SessionView.h"

#include <memory>
#include <optional>

struct AppSeams;
struct AssistantActions;
struct ShellHooks;
class AccountWiring;
class AwayPauses;
class BackendWiring;
class ControlRoad;
class FeatureFlags;
class FinishRoad;
class MoveActions;
class Overtime;
class SessionController;
class SessionReader;
class PanelModel;
class SensingWiring;
class StandInOnboarding;
class StartRoad;
class ZelkorDidLog;

// The session engine: the reader and the controller over the backend
// client, the per-session event log, and the roads that start, pause,
// extend, move, control and finish a session. At launch it sets their
// hooks into the units before it, the main window's model and the shell,
// and fills the session's slots of the main window and the coach; later
// units set theirs. Main thread; every hook holds this unit weakly.
class SessionWiring {
public:
    SessionWiring(AppSeams& seams, const FeatureFlags& flags, BackendWiring& backend);
    ~SessionWiring();
    SessionWiring(const SessionWiring&) = delete;
    SessionWiring& operator=(const SessionWiring&) = delete;

    // What the session's hooks reach beside the units before it.
    struct Links {
        AccountWiring& account;
        SensingWiring& sensing;
        PanelModel& panelModel;
        AssistantActions& assistantActions;
        StandInOnboarding& onboarding;
        ShellHooks& shell;
    };
    // Launch: the account's reads of the session log and the roads, then
    // the reader's, the controller's and the roads' own hooks and slots.
    void wireAccount(AccountWiring& account);
    void wire(Links links);

    // The live session as last read, none without one.
    std::optional<SessionView::Active> live() const;

    // In dependency order: destruction runs in reverse.
    const std::shared_ptr<SessionReader> sessionReader;
    const std::shared_ptr<SessionController> sessionController;
    const std::unique_ptr<ZelkorDidLog> zelkorDid;
    const std::shared_ptr<StartRoad> startRoad;
    const std::shared_ptr<AwayPauses> away;
    const std::shared_ptr<Overtime> overtime;
    const std::shared_ptr<MoveActions> moveActions;
    const std::shared_ptr<ControlRoad> controlRoad;
    const std::shared_ptr<FinishRoad> finishRoad;

private:
    void wireRoads(Links& links);
    void fillActions(Links& links);

    AppSeams& seams_;
    BackendWiring& backend_;
    UnitGuard guard_; // last: its callbacks stop first
};
