#include "app/wiring/CommitmentsWiring.h"

#include "app/AppSeams.h"
#include "app/wiring/AccountWiring.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/SessionWiring.h"
#include "commitments/CommitmentService.h"
#include "commitments/NotificationRouter.h"
#include "commitments/Notifier.h"
#include "commitments/Witness.h"
#include "store/SessionStore.h"

CommitmentsWiring::CommitmentsWiring(AppSeams& seams, const FeatureFlags& flags, BackendWiring& backend, AccountWiring& account,
    SensingWiring& sensing, SessionWiring& sessions)
    : notifier(std::make_shared<Notifier>(seams.queue, seams.notifications)),
      router(std::make_shared<NotificationRouter>(seams.queue, seams.notifications)),
      witnessInvites(std::make_unique<Witness>(seams.share, seams.backend.siteURL)),
      commitments(std::make_shared<CommitmentService>(*backend.gate, *backend.supa, *backend.calls, *account.flush, *sessions.sessionReader,
          *witnessInvites, seams.queue, seams.clock)),
      dailyLoop(*backend.store, *notifier, *sensing.calendarReader, flags, locale, seams.clock, SensingWiring::localZone)
{
}

CommitmentsWiring::~CommitmentsWiring() = default;
