#pragma once

#include "store/Keychain.h"

#include <map>
#include <optional>
#include <string>

// A keychain in memory with both stores, so the probe, the choice of store
// and the move of legacy items can be driven from a test. Each store can be
// told to fail its reads, stores or removals with a status.
class FakeKeychain final : public Keychain {
public:
    struct StoreState {
        std::map<std::string, std::string> items; // account -> bytes
        std::optional<std::int32_t> readFailure;
        std::optional<std::int32_t> storeFailure;
        std::optional<std::int32_t> removeFailure;
        int storeCalls = 0;
        int removeCalls = 0;
    };

    // The probe's answer: 0 or kItemNotFound choose `dataProtection`.
    std::int32_t probeStatus = kItemNotFound;
    int probeCalls = 0;

    StoreState& state(Store store) { return store == Store::dataProtection ? dataProtection_ : legacy_; }
    bool has(const std::string& account, Store store) { return state(store).items.count(account) > 0; }

protected:
    std::int32_t probe() override;
    Read readItem(const std::string& account, Store store) override;
    std::int32_t storeItem(const std::string& account, Store store, const std::string& data) override;
    std::int32_t removeItem(const std::string& account, Store store) override;

private:
    StoreState dataProtection_;
    StoreState legacy_;
};
