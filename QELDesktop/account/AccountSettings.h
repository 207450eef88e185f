#pragma once

#include "backend/SupabaseClient.h"
#include "records/AccountPrefs.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AccountService;
class GatedCalls;
class SessionStore;
class TokenGate;

// The account's slots of the settings table: display name and "about"
// text, avatar, preferences, phone pairing, the device list, the coach's
// memory and chat history, and deleting the account. Each asks the token
// gate (or the planning function's JSON call), sends one request and
// answers a plain value; only the avatar upload answers a sentence.
//
// Main thread; every completion runs on the main thread, at once where a
// slot gives up before asking (signed out where it checks), otherwise
// later. Owned through a shared_ptr; continuations hold it weakly.
class AccountSettings : public std::enable_shared_from_this<AccountSettings> {
public:
    static constexpr const char* kAvatarFailed = "That picture could not be saved. Check your connection and try again.";

    // The picture as the user chose it, made into the JPEG the backend
    // keeps (a centred square, scaled); nothing when it cannot be.
    using AvatarEncoder = std::function<std::optional<std::string>(const std::string& image)>;

    AccountSettings(TokenGate& gate, SupabaseClient& supa, SessionStore& store, GatedCalls& calls, AccountService& account, AvatarEncoder encodeAvatar);

    void loadAccount(std::function<void(std::optional<std::string> name, std::optional<std::string> about)> completion);
    void saveDisplayName(const std::string& name, std::function<void(bool)> completion);
    void loadWorkAbout(std::function<void(std::optional<std::string> about, std::optional<std::string> derived)> completion);
    void saveWorkAbout(const std::string& text, std::function<void(bool)> completion);
    // The picture's bytes as stored (decoded by the view), or nothing.
    void loadAvatar(std::function<void(std::optional<std::string> image)> completion);
    void saveAvatar(const std::string& image, std::function<void(std::optional<std::string> error)> completion);
    void loadPrefs(std::function<void(std::optional<AccountPrefs>)> completion);
    void setPrefs(const AccountPrefs& prefs, std::function<void(bool)> completion);
    void makePairingCode(std::function<void(std::optional<SupabaseClient::PairingCode>, bool unauthorized)> completion);
    void pairingConsumed(const std::string& id, std::function<void(bool)> completion);
    void loadPresence(std::function<void(std::vector<SupabaseClient::PresenceRow>)> completion);
    void loadMemory(std::function<void(std::vector<SupabaseClient::MemoryRow>)> completion);
    void forgetMemory(const std::string& id, std::function<void(bool)> completion);
    void clearMemory(std::function<void(bool)> completion);
    void deleteChat(std::function<void(bool)> completion);
    // The device signs off presence before asking; on success the user is
    // signed out locally, with no further write.
    void deleteAccount(std::function<void(bool)> completion);

private:
    // Asks the gate, sends with the token and hands the backend's answer
    // on; `failure` (posted) when no token can be had.
    template <typename Answer>
    void gatedAnswer(Answer failure, std::function<void(Answer)> completion,
        std::function<void(SupabaseClient&, const std::string& token, std::function<void(Answer)>)> send);

    TokenGate& gate_;
    SupabaseClient& supa_;
    SessionStore& store_;
    GatedCalls& calls_;
    AccountService& account_;
    AvatarEncoder encodeAvatar_;
};
