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
// `dataProtection` is the Secret Service. There is no older store on this
// platform, so `legacy` is memory: it stays empty while a Secret Service
// answers, and when none does it holds the session for this run only,
// never in a file. Synchronous D-Bus calls; main thread only.
class LiveKeychain final : public Keychain {
public:
    explicit LiveKeychain(std::string service = AppFolders::kAppId);

protected:
    std::int32_t probe() override;
    Read readItem(const std::string& account, Store store) override;
    std::int32_t storeItem(const std::string& account, Store store, const std::string& data) override;
    std::int32_t removeItem(const std::string& account, Store store) override;

private:
    std::string service_;
    std::map<std::string, std::string> memory_;
};
