#pragma once

#include "app/wiring/UnitGuard.h"

#include <memory>

struct AppSeams;
struct ShellHooks;
class AccountService;
class AccountSettings;
class ActivityUploadQueue;
class BackendWiring;
class DayFeed;
class PanelModel;
class StandInOnboarding;
class PresenceBeat;
class UploadFlush;

// The account's services over the store and the backend client: the
// activity upload queue and its flush, the account service and its
// settings, the presence beat and the day feed. At launch it sets their
// hooks into the units before it, the main window's model and the shell;
// later units set theirs. Main thread; every hook holds this unit weakly.
class AccountWiring {
public:
    AccountWiring(AppSeams& seams, BackendWiring& backend);
    ~AccountWiring();
    AccountWiring(const AccountWiring&) = delete;
    AccountWiring& operator=(const AccountWiring&) = delete;

    // What the account's hooks reach beside the units before it.
    struct Links {
        PanelModel& panelModel;
        StandInOnboarding& onboarding;
        ShellHooks& shell;
    };
    // Launch: a rejected session signs out, a reconnect renews it, and the
    // account's, the presence beat's and the day feed's own hooks.
    void wire(Links links);

    // In dependency order: destruction runs in reverse. The queue's hooks
    // reach the flush through this unit, which outlives the queue.
    const std::unique_ptr<ActivityUploadQueue> pending;
    const std::shared_ptr<UploadFlush> flush;
    const std::shared_ptr<AccountService> account;
    const std::shared_ptr<AccountSettings> accountSettings;
    const std::shared_ptr<PresenceBeat> presence;
    const std::shared_ptr<DayFeed> dayFeed;

private:
    AppSeams& seams_;
    BackendWiring& backend_;
    UnitGuard guard_; // last: its callbacks stop first
};
