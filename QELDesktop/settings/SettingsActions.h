#pragma once

#include "backend/SupabaseClient.h"
#include "records/AccountPrefs.h"
#include "records/TextSizePref.h"
#include "records/ThemePref.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the settings panes can ask of the program. Filled once by the
// application delegate at launch; until then every slot answers at once
// with its empty value (nothing, false, an empty list), the avatar save
// with its failure sentence, and the synchronous slots do nothing. Main
// thread; completions run there.
struct SettingsActions {
    static constexpr const char* kAvatarFailed = "That picture could not be saved. Check your connection and try again.";

    template <typename... Args>
    using Done = std::function<void(Args...)>;

    std::function<void(Done<std::optional<std::string>, std::optional<std::string>>)> loadAccount = [](auto done) { done(std::nullopt, std::nullopt); };
    std::function<void(const std::string& name, Done<bool>)> saveDisplayName = [](const std::string&, auto done) { done(false); };
    std::function<void(Done<std::optional<std::string>, std::optional<std::string>>)> loadWorkAbout = [](auto done) { done(std::nullopt, std::nullopt); };
    std::function<void(const std::string& text, Done<bool>)> saveWorkAbout = [](const std::string&, auto done) { done(false); };
    // Pictures travel as their encoded bytes.
    std::function<void(Done<std::optional<std::string>>)> loadAvatar = [](auto done) { done(std::nullopt); };
    // Nothing was saved until the delegate fills the table, so the default
    // says so rather than answering success.
    std::function<void(const std::string& image, Done<std::optional<std::string>>)> saveAvatar = [](const std::string&, auto done) {
        done(std::string(kAvatarFailed));
    };
    std::function<void(Done<std::optional<AccountPrefs>>)> loadPrefs = [](auto done) { done(std::nullopt); };
    std::function<void(const AccountPrefs&, Done<bool>)> setPrefs = [](const AccountPrefs&, auto done) { done(false); };
    std::function<void(ThemePref)> setTheme = [](ThemePref) {};
    std::function<void(TextSizePref)> setTextSize = [](TextSizePref) {};
    std::function<void(Done<std::optional<SupabaseClient::PairingCode>, bool>)> makePairingCode = [](auto done) { done(std::nullopt, false); };
    std::function<void(const std::string& codeId, Done<bool>)> pairingConsumed = [](const std::string&, auto done) { done(false); };
    std::function<void(Done<std::vector<SupabaseClient::PresenceRow>>)> loadPresence = [](auto done) { done({}); };
    std::function<void(Done<std::vector<SupabaseClient::MemoryRow>>)> loadMemory = [](auto done) { done({}); };
    std::function<void(const std::string& memoryId, Done<bool>)> forgetMemory = [](const std::string&, auto done) { done(false); };
    std::function<void(Done<bool>)> clearMemory = [](auto done) { done(false); };
    std::function<void(Done<bool>)> deleteChat = [](auto done) { done(false); };
    std::function<bool()> calendarAuthorized = [] { return false; };
    std::function<void(Done<bool>)> requestCalendar = [](auto done) { done(false); };
    std::function<void()> restartFirstRun = [] {};
    std::function<void(Done<bool>)> deleteAccount = [](auto done) { done(false); };
};
