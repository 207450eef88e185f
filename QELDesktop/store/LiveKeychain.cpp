#include "store/LiveKeychain.h"

#include "platform/Log.h"

#include <libsecret/secret.h>
#include <memory>

namespace {

const SecretSchema kSchema = {
    AppFolders::kAppId,
    SECRET_SCHEMA_NONE,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
};

constexpr const char* kItemLabel = "Zelkor signed-in session";

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectUnref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorRef = std::unique_ptr<GError, ErrorFree>;

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValueRef = std::unique_ptr<SecretValue, ValueUnref>;

struct ItemList {
    GList* list = nullptr;
    ~ItemList() { g_list_free_full(list, g_object_unref); }
};

struct Attributes {
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    Attributes(const std::string& service, const std::string& account)
    {
        g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
        g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    }
    ~Attributes() { g_hash_table_unref(table); }
};

// The keychain status for a failed Secret Service call.
std::int32_t statusOf(const GError* error)
{
    if (error && error->domain == SECRET_ERROR) {
        if (error->code == SECRET_ERROR_IS_LOCKED) return Keychain::kInteractionNotAllowed;
        if (error->code == SECRET_ERROR_NO_SUCH_OBJECT) return Keychain::kItemNotFound;
    }
    return Keychain::kNotAvailable;
}

// The connected service, or nothing (with the status) when none answers.
GRef<SecretService> connect(std::int32_t& status, std::string* why = nullptr)
{
    GError* raw = nullptr;
    GRef<SecretService> service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
    ErrorRef error(raw);
    if (!service) {
        status = Keychain::kNotAvailable;
        if (why && error) *why = error->message;
    }
    return service;
}

// An unlocked item's secret, or why there is none.
Keychain::Read readFrom(SecretService* service, const std::string& serviceName, const std::string& account)
{
    // Secrets are loaded only from unlocked items: a locked one is reported,
    // never unlocked here, so reading never prompts.
    Attributes attributes(serviceName, account);
    GError* raw = nullptr;
    ItemList items{secret_service_search_sync(service, &kSchema, attributes.table, SECRET_SEARCH_LOAD_SECRETS, nullptr, &raw)};
    ErrorRef error(raw);
    if (error) return Keychain::Read::failed(statusOf(error.get()));
    if (!items.list) return Keychain::Read::missing();

    auto* item = static_cast<SecretItem*>(items.list->data);
    if (secret_item_get_locked(item)) return Keychain::Read::failed(Keychain::kInteractionNotAllowed);
    ValueRef value(secret_item_get_secret(item));
    if (!value) return Keychain::Read::failed(Keychain::kDecode);
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    if (!bytes) return Keychain::Read::failed(Keychain::kDecode);
    return Keychain::Read::found(std::string(bytes, length));
}

std::int32_t storeIn(SecretService* service, const std::string& serviceName, const std::string& account, const std::string& data)
{
    // Storing into a missing or locked collection would ask the user.
    GError* raw = nullptr;
    GRef<SecretCollection> collection(
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
    ErrorRef error(raw);
    if (error) return statusOf(error.get());
    if (!collection || secret_collection_get_locked(collection.get())) return Keychain::kInteractionNotAllowed;

    // Created or replaced in one step by the service: a failure leaves the
    // old item as it was.
    Attributes attributes(serviceName, account);
    ValueRef value(secret_value_new(data.data(), gssize(data.size()), "text/plain"));
    GRef<SecretItem> item(secret_item_create_sync(collection.get(), &kSchema, attributes.table, kItemLabel, value.get(),
        SECRET_ITEM_CREATE_REPLACE, nullptr, &raw));
    error.reset(raw);
    if (!item) return statusOf(error.get());
    return Keychain::kSuccess;
}

std::int32_t removeFrom(SecretService* service, const std::string& serviceName, const std::string& account)
{
    Attributes attributes(serviceName, account);
    GError* raw = nullptr;
    ItemList items{secret_service_search_sync(service, &kSchema, attributes.table, SECRET_SEARCH_ALL, nullptr, &raw)};
    ErrorRef error(raw);
    if (error) return statusOf(error.get());
    if (!items.list) return Keychain::kItemNotFound;

    std::int32_t status = Keychain::kSuccess;
    for (GList* l = items.list; l; l = l->next) {
        auto* item = static_cast<SecretItem*>(l->data);
        if (secret_item_get_locked(item)) {
            status = Keychain::kInteractionNotAllowed; // deleting would ask to unlock first
            continue;
        }
        if (!secret_item_delete_sync(item, nullptr, &raw)) {
            error.reset(raw);
            status = statusOf(error.get());
        }
    }
    return status;
}

} // namespace

LiveKeychain::LiveKeychain(std::string service)
    : service_(std::move(service))
{
}

void LiveKeychain::noteAnswering(bool answering, const std::string& why)
{
    if (!answering) {
        // The shared connection may hold a session of a keyring that has
        // gone: the next call starts afresh and meets one that came back.
        secret_service_disconnect();
    }
    if (answering == !saidUnavailable_) return;
    saidUnavailable_ = !answering;
    if (answering) {
        Log::line("keychain", "the Secret Service answers");
    } else {
        Log::line("keychain", "no Secret Service answers" + (why.empty() ? std::string() : " (" + why + ")") +
            ": a session saved now lasts until one does, or for this run");
    }
}

// The Secret Service is the store even before one answers; see the class.
std::int32_t LiveKeychain::probe() { return kSuccess; }

Keychain::Read LiveKeychain::readItem(const std::string& account, Store store)
{
    if (store == Store::legacy) return Read::missing();
    std::int32_t status = kSuccess;
    std::string why;
    auto service = connect(status, &why);
    auto read = service ? readFrom(service.get(), service_, account) : Read::failed(status);
    const bool answering = !(read.kind == Read::Kind::error && read.status == kNotAvailable);
    noteAnswering(answering, why);
    const auto saved = memory_.find(account);
    if (saved == memory_.end()) return read; // none answering is no "signed out": the restore asks again
    // Saved during this run while none answered, so newer than anything the
    // Secret Service holds: moved there once it takes it.
    auto bytes = saved->second;
    if (answering && storeIn(service.get(), service_, account, bytes) == kSuccess) memory_.erase(saved);
    return Read::found(std::move(bytes));
}

std::int32_t LiveKeychain::storeItem(const std::string& account, Store store, const std::string& data)
{
    if (store == Store::legacy) return kNotAvailable;
    std::int32_t status = kSuccess;
    std::string why;
    auto service = connect(status, &why);
    if (service) status = storeIn(service.get(), service_, account, data);
    noteAnswering(status != kNotAvailable, why);
    if (status == kNotAvailable) {
        memory_[account] = data;
        return kSuccess;
    }
    if (status == kSuccess) {
        memory_.erase(account);
    } else if (auto saved = memory_.find(account); saved != memory_.end()) {
        saved->second = data; // what a later read moves over is the newest
    }
    return status;
}

std::int32_t LiveKeychain::removeItem(const std::string& account, Store store)
{
    if (store == Store::legacy) return kItemNotFound;
    memory_.erase(account);
    std::int32_t status = kSuccess;
    std::string why;
    auto service = connect(status, &why);
    if (service) status = removeFrom(service.get(), service_, account);
    // Without a Secret Service an item of an earlier run may still be
    // there: not gone, so the caller tries again.
    noteAnswering(status != kNotAvailable, why);
    return status;
}
