#pragma once

#include "platform/AppFolders.h"
#include "store/Keychain.h"

#include <map>
#include <string>

// The keychain on the desktop's Secret Service (libsecret), in the default
// collection, under a schema named after the program with the attributes
// "service" and "account". Never prompts: a locked collection or item
// answers kInteractionNotAllowed and the caller tries again later.
//
// `dataProtection` is the Secret Service, always: a keyring may come up
// after the program does (a session that starts it late), so the choice is
// not left to a first look. While no Secret Service answers, a read answers
// kNotAvailable (the restore tries again) unless this run saved a session,
// a save is kept in memory for this run only, never in a file, and moves
// into the Secret Service at the first read once one answers; a removal
// answers kNotAvailable, so the store tries it again. There is no older
// store on this platform: `legacy` stays empty. Synchronous D-Bus calls;
// main thread only.
class LiveKeychain final : public Keychain {
public:
    explicit LiveKeychain(std::string service = AppFolders::kAppId);

protected:
    std::int32_t probe() override;
    Read readItem(const std::string& account, Store store) override;
    std::int32_t storeItem(const std::string& account, Store store, const std::string& data) override;
    std::int32_t removeItem(const std::string& account, Store store) override;

private:
    // Says once that no Secret Service answers, and once that one is back.
    void noteAnswering(bool answering, const std::string& why = {});

    std::string service_;
    // Sessions saved while no Secret Service answered, by account.
    std::map<std::string, std::string> memory_;
    bool saidUnavailable_ = false;
};
