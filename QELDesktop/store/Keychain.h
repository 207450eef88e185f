#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The keychain that holds the signed-in session: one secret item per
// account name, under the program's own service name. Two stores can hold
// items: `dataProtection`, the preferred one, and `legacy`, which older
// installations used and which the preferred one takes items over from.
// Which one a process uses is decided once, by a probe, on first need.
//
// Statuses are the keychain codes the callers understand: 0 success,
// kItemNotFound, kInteractionNotAllowed (locked, or it would have to ask
// the user), kDecode (an item that is not readable data), kNotAvailable (no
// keychain answers).
//
// Subclasses supply the four raw operations; the rules on top of them
// (choosing the store, moving legacy items, what counts as deleted) live
// here. Synchronous; main thread only.
class Keychain {
public:
    enum class Store { dataProtection, legacy };

    static constexpr std::int32_t kSuccess = 0;
    static constexpr std::int32_t kItemNotFound = -25300;
    static constexpr std::int32_t kInteractionNotAllowed = -25308;
    static constexpr std::int32_t kDecode = -26275;
    static constexpr std::int32_t kNotAvailable = -25291;

    // The result of a read.
    struct Read {
        enum class Kind { data, notFound, error };
        Kind kind = Kind::notFound;
        std::string bytes;        // for `data`
        std::int32_t status = 0;  // for `error`

        static Read found(std::string bytes) { return {Kind::data, std::move(bytes), 0}; }
        static Read missing() { return {Kind::notFound, {}, kItemNotFound}; }
        static Read failed(std::int32_t status) { return {Kind::error, {}, status}; }
    };

    virtual ~Keychain() = default;

    Read read(const std::string& account, Store store) { return readItem(account, store); }

    // True when the item now holds `data`. The item is replaced in one
    // step: a failed write leaves the old item as it was.
    bool write(const std::string& data, const std::string& account, Store store);

    // Reads from the chosen store. With `dataProtection` chosen, an item
    // found only in `legacy` is copied over and removed from `legacy` once
    // the copy is stored.
    Read load(const std::string& account);

    // True when the item is gone from the chosen store (deleted now or not
    // there). With `dataProtection` chosen, a legacy copy is removed too.
    bool deleteItem(const std::string& account);

    // The store of this process: probed on first call, then fixed.
    Store chosenStore();

protected:
    // The probe's status: 0 or kItemNotFound mean `dataProtection` works.
    virtual std::int32_t probe() = 0;
    virtual Read readItem(const std::string& account, Store store) = 0;
    // Creates or replaces the item atomically.
    virtual std::int32_t storeItem(const std::string& account, Store store, const std::string& data) = 0;
    virtual std::int32_t removeItem(const std::string& account, Store store) = 0;

private:
    std::optional<Store> storeCache_;
};
