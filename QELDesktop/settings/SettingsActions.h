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
// application delegate at launch; until then every slot is empty. Main
// thread; completions run there.
struct SettingsActions {
    std::function<void(std::function<void(std::optional<std::string> name, std::optional<std::string> about)>)> loadAccount;
    std::function<void(const std::string& name, std::function<void(bool)>)> saveDisplayName;
    std::function<void(std::function<void(std::optional<std::string> about, std::optional<std::string> derived)>)> loadWorkAbout;
    std::function<void(const std::string& text, std::function<void(bool)>)> saveWorkAbout;
    // Pictures travel as their encoded bytes.
    std::function<void(std::function<void(std::optional<std::string> image)>)> loadAvatar;
    std::function<void(const std::string& image, std::function<void(std::optional<std::string> error)>)> saveAvatar;
    std::function<void(std::function<void(std::optional<AccountPrefs>)>)> loadPrefs;
    std::function<void(const AccountPrefs&, std::function<void(bool)>)> setPrefs;
    std::function<void(ThemePref)> setTheme;
    std::function<void(TextSizePref)> setTextSize;
    std::function<void(std::function<void(std::optional<SupabaseClient::PairingCode>, bool unauthorized)>)> makePairingCode;
    std::function<void(const std::string& codeId, std::function<void(bool)>)> pairingConsumed;
    std::function<void(std::function<void(std::vector<SupabaseClient::PresenceRow>)>)> loadPresence;
    std::function<void(std::function<void(std::vector<SupabaseClient::MemoryRow>)>)> loadMemory;
    std::function<void(const std::string& memoryId, std::function<void(bool)>)> forgetMemory;
    std::function<void(std::function<void(bool)>)> clearMemory;
    std::function<void(std::function<void(bool)>)> deleteChat;
    std::function<bool()> calendarAuthorized;
    std::function<void(std::function<void(bool granted)>)> requestCalendar;
    std::function<void()> restartFirstRun;
    std::function<void(std::function<void(bool)>)> deleteAccount;
};
