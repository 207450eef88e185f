/*
 * Serves the account slots of the settings table by turning each into one backend request made
 * with a token from the gate, or into a JSON call through GatedCalls for the profile and
 * preference functions. Token-gated slots share their completion between the gate's no-token
 * fallback and the reply, and reach the object through weak references. Display-name and
 * preference results are written back to the session store and to AccountService, so the account's
 * own state follows what settings reads or saves.
 */
#include "account/AccountSettings.h"

#include "account/AccountService.h"
#include "account/GatedCalls.h"
#include "account/ReplyFields.h"
#include "account/TokenGate.h"
#include "platform/Utf8Text.h"
#include "platform/WeakGuard.h"
#include "store/SessionStore.h"

using nlohmann::json;

namespace {

// Trimmed of white space and line breaks; nothing when that leaves nothing.
std::optional<std::string> nonBlank(const std::optional<std::string>& text)
{
    // Traced: nullopt stays nullopt, " \n" gives nullopt, " hello " gives "hello".
    if (!text) return std::nullopt;
    auto trimmed = Utf8Text::trimmed(*text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// A text entry of a reply, trimmed (an empty result stays empty text).
std::optional<std::string> trimmedText(const json& reply, const char* key)
{
    // A missing or non-string entry gives nothing; "  " gives an empty but present string.
    auto it = reply.find(key);
    if (it == reply.end() || !it->is_string()) return std::nullopt;
    return Utf8Text::trimmed(it->get<std::string>());
}

using ReplyFields::boolean;

// A completion that may be called from either of two places (the gate's
// fallback or the reply), exactly once.
template <typename... Args>
auto shareCompletion(std::function<void(Args...)> completion)
{
    // The function lives on the heap, so the fallback and reply lambdas copy a pointer to one
    // completion instead of copies of it.
    return std::make_shared<std::function<void(Args...)>>(std::move(completion));
}

} // namespace

// Stores references only; every collaborator must outlive this object.
AccountSettings::AccountSettings(TokenGate& gate, SupabaseClient& supa, SessionStore& store, GatedCalls& calls, AccountService& account, AvatarEncoder encodeAvatar)
    : gate_(gate), supa_(supa), store_(store), calls_(calls), account_(account), encodeAvatar_(std::move(encodeAvatar))
{
}

void AccountSettings::loadAccount(std::function<void(std::optional<std::string>, std::optional<std::string>)> completion)
{
    const auto userId = gate_.userId();
    // Signed out answers at once with neither name nor about text.
    if (!userId) return completion(std::nullopt, std::nullopt);
    // Read before the request, so the no-token fallback can still show the cached name.
    const auto cached = store_.cachedDisplayName(*userId);
    auto done = shareCompletion(std::move(completion));
    gate_.withToken([done, cached] { (*done)(cached, std::nullopt); },
        [weak = weak_from_this(), userId = *userId, cached, done](const std::string& token) {
            auto self = weak.lock();
            // If the object is gone, the completion is not called.
            if (!self) return;
            self->supa_.fetchProfile(userId, token, weakGuard(self, [userId, cached, done](AccountSettings& self, std::optional<SupabaseClient::ProfileRow> row) {
                // Read for one account, answered after another signed in:
                // neither cached nor pushed, and not shown.
                if (self.gate_.userId() != userId) return (*done)(std::nullopt, std::nullopt);
                std::optional<std::string> name;
                // A non-blank server name wins and is cached; otherwise a non-blank cached name is
                // shown and pushed to the server; both blank answer no name.
                if (auto remote = nonBlank(row ? row->display_name : std::nullopt)) {
                    self.store_.setCachedDisplayName(*remote, userId);
                    name = remote;
                } else if (auto local = nonBlank(cached)) {
                    name = local;
                    self.account_.pushDisplayName(*local);
                }
                (*done)(name, row ? row->about : std::nullopt);
            }));
        });
}

void AccountSettings::saveDisplayName(const std::string& name, std::function<void(bool)> completion)
{
    const auto userId = gate_.userId();
    if (!userId) return completion(false);
    auto done = shareCompletion(std::move(completion));
    // No token answers false.
    gate_.withToken([done] { (*done)(false); },
        [weak = weak_from_this(), userId = *userId, name, done](const std::string& token) {
            auto self = weak.lock();
            if (!self) return;
            self->supa_.upsertDisplayName(userId, name, token, weakGuard(self, [userId, name, done](AccountSettings& self, bool accepted) {
                // Caches only an accepted name; unlike pushDisplayName, no display-name hook is
                // called.
                if (accepted) self.store_.setCachedDisplayName(name, userId);
                (*done)(accepted);
            }));
        });
}

void AccountSettings::loadWorkAbout(std::function<void(std::optional<std::string>, std::optional<std::string>)> completion)
{
    // Needs a session here, then goes through GatedCalls rather than the gate.
    if (!gate_.session()) return completion(std::nullopt, std::nullopt);
    calls_.callBrainJSON("get_profile", json::object(), [completion = std::move(completion)](std::optional<json> reply) {
        if (!reply) return completion(std::nullopt, std::nullopt);
        // Both entries are trimmed, and an empty string stays empty rather than becoming nothing.
        completion(trimmedText(*reply, "about"), trimmedText(*reply, "derived"));
    });
}

void AccountSettings::saveWorkAbout(const std::string& text, std::function<void(bool)> completion)
{
    if (!gate_.session()) return completion(false);
    calls_.callBrainJSON("save_profile", {{"profile", {{"about", text}}}}, [completion = std::move(completion)](std::optional<json> reply) {
        // Success means only that the reply is present and holds a "profile" entry.
        completion(reply && reply->contains("profile"));
    });
}

// Two requests in sequence: a signed URL for the user, then the bytes behind it; either failing
// answers nothing.
void AccountSettings::loadAvatar(std::function<void(std::optional<std::string>)> completion)
{
    const auto userId = gate_.userId();
    if (!userId) return completion(std::nullopt);
    auto done = shareCompletion(std::move(completion));
    gate_.withToken([done] { (*done)(std::nullopt); },
        [weak = weak_from_this(), userId = *userId, done](const std::string& token) {
            auto self = weak.lock();
            if (!self) return;
            self->supa_.signedAvatarURL(userId, token, weakGuard(self, [done](AccountSettings& self, std::optional<std::string> url) {
                if (!url) return (*done)(std::nullopt);
                self.supa_.fetchAvatarBytes(*url, [done](std::optional<std::string> bytes) { (*done)(std::move(bytes)); });
            }));
        });
}

void AccountSettings::saveAvatar(const std::string& image, std::function<void(std::optional<std::string>)> completion)
{
    const auto userId = gate_.userId();
    // Every failure answers the same fixed sentence, starting with a signed-out state.
    if (!userId) return completion(kAvatarFailed);
    // No encoder, or an image that cannot be encoded, fails before any request.
    auto jpeg = encodeAvatar_ ? encodeAvatar_(image) : std::nullopt;
    if (!jpeg) return completion(kAvatarFailed);
    auto done = shareCompletion(std::move(completion));
    gate_.withToken([done] { (*done)(kAvatarFailed); },
        [weak = weak_from_this(), userId = *userId, jpeg = std::move(*jpeg), done](const std::string& token) {
            auto self = weak.lock();
            if (!self) return;
            // The token is kept for the path write that follows the upload.
            self->supa_.uploadAvatar(userId, jpeg, token, weakGuard(self, [userId, token, done](AccountSettings& self, std::optional<std::string> failure) {
                if (failure) return (*done)(kAvatarFailed); // the server's own words never reach the user
                self.supa_.upsertAvatarPath(userId, token); // not waited for: the picture is stored
                (*done)(std::nullopt);
            }));
        });
}

void AccountSettings::loadPrefs(std::function<void(std::optional<AccountPrefs>)> completion)
{
    // Missing fields count as on; the account is marked loaded so the growth reader's ambient flag
    // stops counting.
    calls_.callBrainJSON("get_prefs", json::object(), weakGuard(shared_from_this(), [completion = std::move(completion)](AccountSettings& self, std::optional<json> reply) {
        if (!reply) return completion(std::nullopt);
        const AccountPrefs prefs{boolean(*reply, "aiEnabled").value_or(true), boolean(*reply, "ambientBg").value_or(true)};
        self.account_.setAiEnabled(prefs.aiEnabled);
        self.account_.setAccountPrefsLoaded(true);
        completion(prefs);
    }));
}

void AccountSettings::setPrefs(const AccountPrefs& prefs, std::function<void(bool)> completion)
{
    calls_.callBrainJSON("set_prefs", {{"aiEnabled", prefs.aiEnabled}, {"ambientBg", prefs.ambientBg}},
        weakGuard(shared_from_this(), [prefs, completion = std::move(completion)](AccountSettings& self, std::optional<json> reply) {
            if (!reply) return completion(false);
            // The reply's value wins, falling back to the value just sent; the loaded flag is left
            // as it is.
            self.account_.setAiEnabled(boolean(*reply, "aiEnabled").value_or(prefs.aiEnabled));
            completion(true);
        }));
}

void AccountSettings::makePairingCode(std::function<void(std::optional<SupabaseClient::PairingCode>, bool)> completion)
{
    auto done = shareCompletion(std::move(completion));
    // No token answers no code and not unauthorized.
    gate_.withToken([done] { (*done)(std::nullopt, false); },
        [weak = weak_from_this(), done](const std::string& token) {
            auto self = weak.lock();
            if (!self) return;
            self->supa_.createPairingCode(token, weakGuard(self, [done](AccountSettings& self, std::optional<SupabaseClient::PairingCode> code, bool unauthorized) {
                if (unauthorized) self.gate_.noteUnauthorized(); // prove the session with a refresh
                (*done)(std::move(code), unauthorized);
            }));
        });
}

template <typename Answer>
void AccountSettings::gatedAnswer(Answer failure, std::function<void(Answer)> completion, std::function<void(SupabaseClient&, const std::string& token, std::function<void(Answer)>)> send)
{
    auto done = shareCompletion(std::move(completion));
    gate_.withToken([done, failure] { (*done)(failure); }, [weak = weak_from_this(), done, send = std::move(send)](const std::string& token) {
        // If the object is gone, nothing is sent and the completion is never called.
        if (auto self = weak.lock()) send(self->supa_, token, [done](Answer answer) { (*done)(std::move(answer)); });
    });
}

void AccountSettings::pairingConsumed(const std::string& id, std::function<void(bool)> completion)
{
    // These slots differ only in their request and the failure value; each shares gatedAnswer's
    // token path.
    gatedAnswer<bool>(false, std::move(completion), [id](SupabaseClient& supa, const std::string& token, auto answer) { supa.pairingConsumed(id, token, std::move(answer)); });
}

void AccountSettings::forgetMemory(const std::string& id, std::function<void(bool)> completion)
{
    gatedAnswer<bool>(false, std::move(completion), [id](SupabaseClient& supa, const std::string& token, auto answer) { supa.forgetMemory(id, token, std::move(answer)); });
}

void AccountSettings::loadPresence(std::function<void(std::vector<SupabaseClient::PresenceRow>)> completion)
{
    // Failure answers an empty list, the same as having no devices.
    gatedAnswer<std::vector<SupabaseClient::PresenceRow>>({}, std::move(completion),
        [](SupabaseClient& supa, const std::string& token, auto answer) { supa.fetchPresence(token, std::move(answer)); });
}

void AccountSettings::loadMemory(std::function<void(std::vector<SupabaseClient::MemoryRow>)> completion)
{
    gatedAnswer<std::vector<SupabaseClient::MemoryRow>>({}, std::move(completion),
        [](SupabaseClient& supa, const std::string& token, auto answer) { supa.fetchMemory(token, std::move(answer)); });
}

void AccountSettings::clearMemory(std::function<void(bool)> completion)
{
    // Needs a user id for the request, so a signed-out state answers false at once, as deleteChat
    // does.
    const auto userId = gate_.userId();
    if (!userId) return completion(false);
    gatedAnswer<bool>(false, std::move(completion),
        [userId = *userId](SupabaseClient& supa, const std::string& token, auto answer) { supa.clearMemory(userId, token, std::move(answer)); });
}

void AccountSettings::deleteChat(std::function<void(bool)> completion)
{
    const auto userId = gate_.userId();
    if (!userId) return completion(false);
    gatedAnswer<bool>(false, std::move(completion),
        [userId = *userId](SupabaseClient& supa, const std::string& token, auto answer) { supa.deleteChatHistory(userId, token, std::move(answer)); });
}

void AccountSettings::deleteAccount(std::function<void(bool)> completion)
{
    auto done = shareCompletion(std::move(completion));
    // No token answers false, without signing off presence.
    gate_.withToken([done] { (*done)(false); }, [weak = weak_from_this(), done](const std::string& token) {
        auto self = weak.lock();
        if (!self) return;
        // Presence is signed off while the account still exists: a write
        // after the deletion would leave a row of a user who is gone.
        self->account_.signOffPresence();
        self->supa_.deleteAccount(token, weakGuard(self, [done](AccountSettings& self, bool deleted) {
            if (deleted) self.account_.signOutInner(); // writes nothing and waits on nothing
            (*done)(deleted);
        }));
    });
}
