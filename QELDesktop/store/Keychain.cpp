/*
 * Applies the store rules over a subclass's four raw operations. The probe fixes the store once,
 * load moves legacy items into dataProtection, and delete clears both stores.
 */
#include "store/Keychain.h"

Keychain::Store Keychain::chosenStore()
{
    if (!storeCache_) {
        const auto status = probe();
        // Any probe status other than these two, such as kNotAvailable, fixes legacy for the
        // process.
        storeCache_ = (status == kSuccess || status == kItemNotFound) ? Store::dataProtection : Store::legacy;
    }
    return *storeCache_;
}

bool Keychain::write(const std::string& data, const std::string& account, Store store)
{
    return storeItem(account, store, data) == kSuccess;
}

Keychain::Read Keychain::load(const std::string& account)
{
    if (chosenStore() == Store::legacy) return readItem(account, Store::legacy);
    auto current = readItem(account, Store::dataProtection);
    if (current.kind != Read::Kind::notFound) return current;
    auto old = readItem(account, Store::legacy);
    // Misses in both stores and legacy errors pass through unchanged.
    if (old.kind != Read::Kind::data) return old;
    // Remove the old copy only once the new one is safely stored.
    if (write(old.bytes, account, Store::dataProtection)) removeItem(account, Store::legacy);
    // The legacy data is returned even if the copy failed, and the next load retries the move.
    return old;
}

bool Keychain::deleteItem(const std::string& account)
{
    const auto store = chosenStore();
    const auto status = removeItem(account, store);
    if (store == Store::dataProtection) removeItem(account, Store::legacy);
    // The legacy removal's status is ignored; only the chosen store decides.
    return status == kSuccess || status == kItemNotFound;
}
