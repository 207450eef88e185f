/*
 * Backs the keychain calls with the in-memory state of the chosen store, counting stores and
 * removals and answering with a status the test set in place of the real result.
 */
#include "FakeKeychain.h"

std::int32_t FakeKeychain::probe()
{
    ++probeCalls;
    return probeStatus;
}

Keychain::Read FakeKeychain::readItem(const std::string& account, Store store)
{
    auto& s = state(store);
    // A set read failure is checked before the lookup, so it is returned even when the account
    // exists.
    if (s.readFailure) return Read::failed(*s.readFailure);
    auto it = s.items.find(account);
    if (it == s.items.end()) return Read::missing();
    return Read::found(it->second);
}

std::int32_t FakeKeychain::storeItem(const std::string& account, Store store, const std::string& data)
{
    auto& s = state(store);
    ++s.storeCalls;
    if (s.storeFailure) return *s.storeFailure; // the old item stays, as with a real replace
    s.items[account] = data;
    return kSuccess;
}

std::int32_t FakeKeychain::removeItem(const std::string& account, Store store)
{
    auto& s = state(store);
    ++s.removeCalls;
    if (s.removeFailure) return *s.removeFailure;
    // erase returns how many items it removed, so removing an absent account answers
    // kItemNotFound; the call is counted even when a set failure is returned.
    return s.items.erase(account) ? kSuccess : kItemNotFound;
}
