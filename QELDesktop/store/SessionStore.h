#pragma once

#include "app/SummonGesture.h"
#include "kit/TextSizePref.h"
#include "kit/ThemePref.h"
#include "onboarding/screens/FirstSession.h"
#include "platform/Clock.h"
#include "store/AccountSetup.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class Keychain;

// The program's one local store: small JSON records, one file each, in one
// folder per desktop user (shared by every account that signs in here;
// per-account data lives in maps keyed by the backend user id), the
// signed-in session in the keychain, and this machine's device identity.
//
// Every operation reads its file afresh, changes the record in memory and
// writes the whole record back atomically; no record is cached, so a change
// is seen by the next call at once. A file that is missing or does not
// decode reads as the record's default; a damaged file is set aside before
// the next write replaces it. Write failures are not reported. Main thread
// only; the store takes no locks.
class SessionStore {
public:
    // device.json
    struct Device {
        std::string id;
    };

    // One user's guided first session, inside prefs.json.
    struct GuidedRecord {
        std::optional<WallTime> guidedSince;
        std::optional<std::vector<std::string>> hintsSeen; // raw hint values, in claim order
        std::optional<WallTime> nextAsk;

        bool operator==(const GuidedRecord&) const = default;
    };

    // prefs.json: this machine's preferences and small per-account maps.
    // Only `notificationsEnabled` is required; the getters give each absent
    // field its meaning.
    struct Prefs {
        bool notificationsEnabled = true;
        std::optional<bool> blockEnabled;
        std::optional<bool> soundEnabled;
        std::optional<bool> hotkeyEnabled;
        std::optional<std::string> summonGesture; // raw value; kept as written
        std::optional<std::string> lastOpenDayKey;
        std::optional<bool> phoneInviteDismissed; // older device-wide flag; kept, never consulted
        std::optional<std::map<std::string, bool>> phoneInviteDismissedByUser;
        std::optional<std::string> theme;
        std::optional<std::string> textSize;
        std::optional<bool> commitmentsDense;
        std::optional<bool> trackOnlyInSessions;
        std::optional<std::map<std::string, std::string>> displayNameByUser;
        std::optional<std::map<std::string, AccountSetup>> accountSetupByUser;
        std::optional<std::map<std::string, std::vector<std::string>>> milestonesSentByUser;
        std::optional<std::map<std::string, std::string>> tzWrittenByUser;
        std::optional<std::map<std::string, std::string>> eveningPostedDayByUser;
        std::optional<std::map<std::string, GuidedRecord>> guidedByUser;

        bool operator==(const Prefs&) const = default;
    };

    // `directory` is the store folder, created (user-only) when missing.
    // An empty path means there is no folder: every record reads as its
    // default and changes are not kept. `sessionAccount` names the
    // keychain item of the signed-in session.
    SessionStore(std::string sessionAccount, std::filesystem::path directory, Keychain& keychain, const Clock& clock);

    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    const std::string& sessionAccount() const { return sessionAccount_; }

    // "mac-" and 8 upper-case hexadecimal digits, from device.json; made
    // and written there on first use when the file holds none. Fixed for
    // the rest of the process.
    const std::string& deviceId();

    // The number of activity events waiting for upload; absent until first
    // counted. Kept current by the activity queue and the upload flush.
    std::optional<std::int64_t> pendingCountCache() const { return pendingCountCache_; }
    void setPendingCountCache(std::optional<std::int64_t> count) { pendingCountCache_ = count; }

    // ---- Preferences (prefs.json)
    Prefs readPrefs() const;
    void writePrefs(const Prefs& prefs);

    // Each setter writes the whole record, changed or not.
    bool notificationsEnabled() const;
    void setNotificationsEnabled(bool on);
    bool blockEnabled() const;
    void setBlockEnabled(bool on);
    bool soundEnabled() const;
    void setSoundEnabled(bool on);
    bool hotkeyEnabled() const;
    void setHotkeyEnabled(bool on);
    SummonGesture summonGesture() const;
    void setSummonGesture(SummonGesture gesture);
    std::optional<std::string> lastOpenDayKey() const;
    void setLastOpenDayKey(std::optional<std::string> dayKey);
    ThemePref theme() const;
    void setTheme(ThemePref theme);
    TextSizePref textSize() const;
    void setTextSize(TextSizePref size);
    bool commitmentsDense() const;
    void setCommitmentsDense(bool dense);
    bool trackOnlyInSessions() const;
    void setTrackOnlyInSessions(bool only);

    void dismissPhoneInvite(const std::string& userId);
    bool phoneInviteDismissed(const std::string& userId) const;
    // Trimmed; nothing when absent or blank.
    std::optional<std::string> cachedDisplayName(const std::string& userId) const;
    // Writes only a non-blank name that differs from the stored one.
    void setCachedDisplayName(const std::string& name, const std::string& userId);
    void setTimezoneWritten(const std::string& userId, const std::string& stamp);
    std::optional<std::string> timezoneWritten(const std::string& userId) const;

    // ---- Account setup and guided first session (inside prefs.json)
    AccountSetup accountSetup(const std::string& userId) const;
    void setFirstRunInProgress(const std::string& userId, bool value);
    // Sets onboardingFinished; with `confirmed` also onboardingConfirmed,
    // which otherwise keeps what it held.
    void setOnboardingFinished(const std::string& userId, bool confirmed);
    // True (and written) only when no start was recorded yet.
    bool markGuidedSince(const std::string& userId, WallTime at);
    // True exactly once per user and hint: the permission to show it now.
    bool claimHint(const std::string& userId, FirstSession::Hint hint);
    // Writes only when the date differs; nothing removes the key.
    void setNextAsk(const std::string& userId, std::optional<WallTime> date);
    FirstSession::Guided guidedState(const std::string& userId) const;

    // ---- One-shot claims kept in prefs.json: true exactly once per key.
    bool claimMilestone(const std::string& userId, const std::string& name);
    // True when `dayKey` is not the user's last claimed day; only the
    // latest day is remembered.
    bool claimEveningPost(const std::string& userId, const std::string& dayKey);

private:
    std::filesystem::path file(const char* name) const;
    template <typename T>
    std::optional<T> load(const char* name) const;
    template <typename T>
    bool save(const char* name, const T& record);
    void erase(const char* name);

    template <typename Edit>
    void mutateSetup(const std::string& userId, Edit edit);
    template <typename Edit>
    bool mutateGuided(const std::string& userId, Edit edit);

    std::filesystem::path dir_;
    std::string sessionAccount_;
    Keychain& keychain_;
    const Clock& clock_;
    std::optional<std::string> deviceId_;
    std::optional<std::int64_t> pendingCountCache_;
};
