#include "app/wiring/AccountWiring.h"

#include "account/AccountService.h"
#include "account/AccountSettings.h"
#include "account/DayFeed.h"
#include "account/GatedCalls.h"
#include "account/PresenceBeat.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "app/AppSeams.h"
#include "records/GrowthEngine.h"
#include "app/StandInOnboarding.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/ShellHooks.h"
#include "backend/Reachability.h"
#include "panel/PanelModel.h"
#include "platform/LocalTime.h"
#include "sensing/ActivityUploadQueue.h"

// The queue's hooks read flush when they are called, not when they are made. This lets the queue
// be built before the flush it calls into, while the flush in turn takes the queue.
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
      dayFeed(std::make_shared<DayFeed>(*backend.gate, *backend.supa, seams.backend, seams.sockets, seams.queue, seams.clock)),
      seams_(seams),
      backend_(backend)
{
}

void AccountWiring::wire(Links links)
{
    auto& gate = *backend_.gate;
    // A session the backend rejects signs the account out, and a reconnect asks the gate to renew
    // the session at once. Both hooks are set before reachability starts.
    gate.onSessionRejected = guard_([this] { account->signOutInner(); });
    backend_.reachability->onReconnect = guard_([&gate] { gate.renewSessionNow(); });
    backend_.reachability->start();

    auto& panel = links.panelModel;
    auto& shell = links.shell;
    auto& onboarding = links.onboarding;
    auto& h = account->hooks;
    h.updateTracking = guard_([&shell] { shell.updateTracking(); });
    h.showWindow = guard_([&shell] { shell.showWindow(); });
    // The status-menu close and panel-prefs hooks are empty. growthSeedFrom and timeZone capture
    // nothing of this unit. These four are set without guard_.
    h.closeStatusMenu = [] {};
    h.panelRefresh = guard_([&panel] { panel.refresh(); });
    h.panelReset = guard_([&panel] { panel.reset(); });
    h.onboardingActive = guard_([&panel] { return panel.onboardingActive(); });
    h.setOnboardingActive = guard_([&panel](bool on) { panel.setOnboardingActive(on); });
    h.setSignInRequested = guard_([&panel](bool on) { panel.setSignInRequested(on); });
    h.setGrowthSeed = guard_([&panel](double seed) { panel.setGrowthSeed(seed); });
    // An empty display name clears the panel's name rather than setting an empty one.
    h.setDisplayName = guard_([&panel](const std::string& name) { panel.setDisplayName(name.empty() ? std::nullopt : std::optional<std::string>(name)); });
    h.setPanelPrefs = [](const AccountPrefs&) {};
    h.setAmbientEnabled = guard_([&panel](bool on) { panel.setAmbientEnabled(on); });
    h.growthSeedFrom = [](const std::optional<std::string>& userId) { return GrowthEngine::seedFrom(userId); };
    h.migrateOnboardProfile = guard_([&onboarding] { onboarding.migrateOnboardProfile(); });
    h.seedPhoneInvite = guard_([&onboarding] { onboarding.seedPhoneInvite(); });
    h.closeTidyUpHint = guard_([&onboarding] { onboarding.closeTidyUpHint(); });
    // The offset is in whole minutes, truncated toward zero: +19800 s gives 330, and -12600 s
    // gives -210.
    h.timeZone = [clock = &seams_.clock] {
        return AccountService::TimeZoneReading{LocalTime::zoneIdentifier(), LocalTime::offsetSeconds(clock->now()) / 60};
    };

    auto& p = presence->hooks;
    p.phoneEverSeen = guard_([&panel] { return panel.phoneEverSeen(); });
    p.reloadPresence = guard_([&panel] { panel.refreshPresence(); });

    dayFeed->hooks.showMainWindow = guard_([&shell] { shell.showWindow(); });
}

AccountWiring::~AccountWiring() = default;
