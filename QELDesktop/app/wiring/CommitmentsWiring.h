#pragma once

#include "app/DailyLoopServices.h"
#include "app/wiring/UnitGuard.h"
#include "kit/LiveLocaleFormats.h"

#include <memory>
#include <string>

struct AppSeams;
struct AssistantActions;
struct ShellHooks;
class BackendWiring;
class AccountWiring;
class CommitmentService;
class FeatureFlags;
class NotificationRouter;
class PanelModel;
class Notifier;
class SensingWiring;
class SessionWiring;
class Witness;

// Reminders and commitments: the notifier and the router of notification
// answers, the commitment service with its invitations, and the daily
// loop with the pick-ups and due reminders. At launch it sets their hooks
// into the units before it, the main window's model and the shell, the
// hooks of earlier units that reach them, and the commitment slots. Main
// thread; every hook holds this unit weakly.
class CommitmentsWiring {
public:
    CommitmentsWiring(AppSeams& seams, const FeatureFlags& flags, BackendWiring& backend, AccountWiring& account, SensingWiring& sensing,
        SessionWiring& sessions);
    ~CommitmentsWiring();
    CommitmentsWiring(const CommitmentsWiring&) = delete;
    CommitmentsWiring& operator=(const CommitmentsWiring&) = delete;

    // Launch, in order: what the account and the session roads ask of the
    // daily loop and the notifier; the commitments' and the daily loop's
    // own hooks and slots; the activity health check, whose notices go
    // through the notifier; the notification categories and answers.
    void wireAccount();
    void wireSessions();
    void wire(PanelModel& panel, AssistantActions& assistantActions, ShellHooks& shell);
    void makeActivityHealth(bool trusted, ShellHooks& shell);
    void installNotifications();

    // In dependency order: destruction runs in reverse.
    const std::shared_ptr<Notifier> notifier;
    const std::shared_ptr<NotificationRouter> router;
    const std::unique_ptr<Witness> witnessInvites;
    const std::shared_ptr<CommitmentService> commitments;
    LiveLocaleFormats locale;
    DailyLoopServices dailyLoop;

private:
    void wireCommitments(PanelModel& panel, AssistantActions& assistantActions);
    void wireDailyLoop(PanelModel& panel, ShellHooks& shell);

    AppSeams& seams_;
    BackendWiring& backend_;
    AccountWiring& account_;
    SensingWiring& sensing_;
    SessionWiring& sessions_;
    std::string routingToken_; // the activation token of the action being routed
    UnitGuard guard_; // last: its callbacks stop first
};
