#include "app/wiring/AccountWiring.h"

#include "account/AccountService.h"
#include "account/AccountSettings.h"
#include "account/DayFeed.h"
#include "account/PresenceBeat.h"
#include "account/UploadFlush.h"
#include "app/AppSeams.h"
#include "app/wiring/BackendWiring.h"
#include "sensing/ActivityUploadQueue.h"

AccountWiring::AccountWiring(AppSeams& seams, BackendWiring& backend)
    : pending(std::make_unique<ActivityUploadQueue>(*backend.store, seams.clock, seams.queue, seams.files,
          ActivityUploadQueue::Hooks{
              .flushPending = [this] { flush->flushPending(); },
              .reportQueueLoss = [this](std::int64_t overflow, std::int64_t deadLettered) { flush->reportQueueLoss(overflow, deadLettered); },
          })),
      flush(std::make_shared<UploadFlush>(*backend.gate, *backend.supa, *pending, *backend.store)),
      account(std::make_shared<AccountService>(*backend.gate, *backend.supa, *backend.store, *backend.calls, *flush, seams.identity,
          seams.queue, seams.clock)),
      accountSettings(std::make_shared<AccountSettings>(*backend.gate, *backend.supa, *backend.store, *backend.calls, *account,
          seams.encodeAvatar)),
      presence(std::make_shared<PresenceBeat>(*backend.gate, *backend.supa, seams.defaults, seams.queue, seams.clock)),
      dayFeed(std::make_shared<DayFeed>(*backend.gate, *backend.supa, seams.backend, seams.sockets, seams.queue, seams.clock))
{
}

AccountWiring::~AccountWiring() = default;
