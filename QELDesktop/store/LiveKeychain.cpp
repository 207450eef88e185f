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

} // namespace

LiveKeychain::LiveKeychain(std::string service)
    : service_(std::move(service))
{
}

std::int32_t LiveKeychain::probe()
{
    std::int32_t status = kSuccess;
    std::string why;
    if (!connect(status, &why)) {
        Log::line("keychain", "no Secret Service answers (" + why + "): the session is kept for this run only");
        return status;
    }
    return kSuccess;
}

Keychain::Read LiveKeychain::readItem(const std::string& account, Store store)
{
    if (store == Store::legacy) {
        auto it = memory_.find(account);
        return it == memory_.end() ? Read::missing() : Read::found(it->second);
    }
    std::int32_t status = kSuccess;
    auto service = connect(status);
    if (!service) return Read::failed(status);

    // Secrets are loaded only from unlocked items: a locked one is reported,
    // never unlocked here, so reading never prompts.
    Attributes attributes(service_, account);
    GError* raw = nullptr;
    ItemList items{secret_service_search_sync(service.get(), &kSchema, attributes.table, SECRET_SEARCH_LOAD_SECRETS, nullptr, &raw)};
    ErrorRef error(raw);
    if (error) return Read::failed(statusOf(error.get()));
    if (!items.list) return Read::missing();

    auto* item = static_cast<SecretItem*>(items.list->data);
    if (secret_item_get_locked(item)) return Read::failed(kInteractionNotAllowed);
    ValueRef value(secret_item_get_secret(item));
    if (!value) return Read::failed(kDecode);
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    if (!bytes) return Read::failed(kDecode);
    return Read::found(std::string(bytes, length));
}

std::int32_t LiveKeychain::storeItem(const std::string& account, Store store, const std::string& data)
{
    if (store == Store::legacy) {
        memory_[account] = data;
        return kSuccess;
    }
    std::int32_t status = kSuccess;
    auto service = connect(status);
    if (!service) return status;

    // Storing into a missing or locked collection would ask the user.
    GError* raw = nullptr;
    GRef<SecretCollection> collection(
        secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
    ErrorRef error(raw);
    if (error) return statusOf(error.get());
    if (!collection || secret_collection_get_locked(collection.get())) return kInteractionNotAllowed;

    // Created or replaced in one step by the service: a failure leaves the
    // old item as it was.
    Attributes attributes(service_, account);
    ValueRef value(secret_value_new(data.data(), gssize(data.size()), "text/plain"));
    GRef<SecretItem> item(secret_item_create_sync(collection.get(), &kSchema, attributes.table, kItemLabel, value.get(),
        SECRET_ITEM_CREATE_REPLACE, nullptr, &raw));
    error.reset(raw);
    if (!item) return statusOf(error.get());
    return kSuccess;
}

std::int32_t LiveKeychain::removeItem(const std::string& account, Store store)
{
    if (store == Store::legacy) return memory_.erase(account) ? kSuccess : kItemNotFound;
    std::int32_t status = kSuccess;
    auto service = connect(status);
    if (!service) return status;

    Attributes attributes(service_, account);
    GError* raw = nullptr;
    ItemList items{secret_service_search_sync(service.get(), &kSchema, attributes.table, SECRET_SEARCH_ALL, nullptr, &raw)};
    ErrorRef error(raw);
    if (error) return statusOf(error.get());
    if (!items.list) return kItemNotFound;

    status = kSuccess;
    for (GList* l = items.list; l; l = l->next) {
        auto* item = static_cast<SecretItem*>(l->data);
        if (secret_item_get_locked(item)) {
            status = kInteractionNotAllowed; // deleting would ask to unlock first
            continue;
        }
        if (!secret_item_delete_sync(item, nullptr, &raw)) {
            error.reset(raw);
            status = statusOf(error.get());
        }
    }
    return status;
}
