#pragma once

#include <memory>

struct AppSeams;
class AwayPauses;
class BackendWiring;
class ControlRoad;
class FeatureFlags;
class FinishRoad;
class MoveActions;
class Overtime;
class SessionController;
class SessionReader;
class StartRoad;
class ZelkorDidLog;

// The session engine: the reader and the controller over the backend
// client, the per-session event log, and the roads that start, pause,
// extend, move, control and finish a session. Their hooks are set at
// launch by the delegate. Main thread.
class SessionWiring {
public:
    SessionWiring(AppSeams& seams, const FeatureFlags& flags, BackendWiring& backend);
    ~SessionWiring();
    SessionWiring(const SessionWiring&) = delete;
    SessionWiring& operator=(const SessionWiring&) = delete;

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
};
