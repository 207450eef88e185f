#pragma once

#include "app/DailyLoopServices.h"
#include "kit/LiveLocaleFormats.h"

#include <memory>

struct AppSeams;
class BackendWiring;
class AccountWiring;
class CommitmentService;
class FeatureFlags;
class NotificationRouter;
class Notifier;
class SensingWiring;
class SessionWiring;
class Witness;

// Reminders and commitments: the notifier and the router of notification
// answers, the commitment service with its invitations, and the daily
// loop with the pick-ups and due reminders. Their hooks are set at launch
// by the delegate. Main thread.
class CommitmentsWiring {
public:
    CommitmentsWiring(AppSeams& seams, const FeatureFlags& flags, BackendWiring& backend, AccountWiring& account, SensingWiring& sensing,
        SessionWiring& sessions);
    ~CommitmentsWiring();
    CommitmentsWiring(const CommitmentsWiring&) = delete;
    CommitmentsWiring& operator=(const CommitmentsWiring&) = delete;

    // In dependency order: destruction runs in reverse.
    const std::shared_ptr<Notifier> notifier;
    const std::shared_ptr<NotificationRouter> router;
    const std::unique_ptr<Witness> witnessInvites;
    const std::shared_ptr<CommitmentService> commitments;
    LiveLocaleFormats locale;
    DailyLoopServices dailyLoop;
};
