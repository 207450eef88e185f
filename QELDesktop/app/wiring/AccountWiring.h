#pragma once

#include <memory>

struct AppSeams;
class AccountService;
class AccountSettings;
class ActivityUploadQueue;
class BackendWiring;
class DayFeed;
class PresenceBeat;
class UploadFlush;

// The account's services over the store and the backend client: the
// activity upload queue and its flush, the account service and its
// settings, the presence beat and the day feed. Their hooks are set at
// launch by the delegate. Main thread.
class AccountWiring {
public:
    AccountWiring(AppSeams& seams, BackendWiring& backend);
    ~AccountWiring();
    AccountWiring(const AccountWiring&) = delete;
    AccountWiring& operator=(const AccountWiring&) = delete;

    // In dependency order: destruction runs in reverse. The queue's hooks
    // reach the flush through this unit, which outlives the queue.
    const std::unique_ptr<ActivityUploadQueue> pending;
    const std::shared_ptr<UploadFlush> flush;
    const std::shared_ptr<AccountService> account;
    const std::shared_ptr<AccountSettings> accountSettings;
    const std::shared_ptr<PresenceBeat> presence;
    const std::shared_ptr<DayFeed> dayFeed;
};
