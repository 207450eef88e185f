#pragma once

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "records/FirstSession.h"
#include "records/PickupLedger.h"
#include "records/SummonGesture.h"
#include "records/TextSizePref.h"
#include "records/ThemePref.h"
#include "store/AccountSetup.h"
#include "store/AuthSession.h"
#include "store/Keychain.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The program's one local store: small JSON records, one file each, in one
// folder per desktop user (shared by every account that signs in here;
// per-account data lives in maps keyed by the backend user id), the
// signed-in session in the keychain, and this machine's device identity.
//
// Every operation reads its file afresh, changes the record in memory and
// writes the whole record back atomically, so a change is seen by the next
// call at once. Only prefs.json, read every second for the status, keeps its
// last decoding, used while the file's stamp is unchanged. A file that is missing or does not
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
        std::optional<std::map<std::string, std::string>> openDayByUser; // the last day whose first open reached the server

        bool operator==(const Prefs&) const = default;
    };

    // flags.json: one-time facts of this installation, whoever signs in.
    // Only true is ever stored, so absent and false both mean "not yet".
    struct Flags {
        bool permissionsOnboarded = false; // carried over unchanged
        std::optional<bool> rhythmRevealSeen;
        std::optional<bool> summonRevealSeen;
        std::optional<bool> sessionRevealSeen;
        std::optional<bool> askedBestTime;
        std::optional<bool> askedPulledAway;
        std::optional<bool> stungFirstRun;
        std::optional<bool> stungComplete;
        std::optional<bool> stungDay7;

        bool operator==(const Flags&) const = default;
    };

    enum class StingKind { firstRun, complete, day7 };

    // onboard.json: the onboarding answers until they reach the profile.
    struct OnboardRecord {
        std::string slipped;
        std::string breaks;
        std::string kind;
        WallTime at;                     // when saved; never consulted
        std::optional<WallTime> pushedAt; // when they reached the backend

        bool operator==(const OnboardRecord&) const = default;
    };

    // inflight.json: the checkpoint of the activity segment being timed.
    struct InFlight {
        std::optional<std::string> bundle;
        std::optional<std::string> name;
        std::optional<std::string> title;
        std::optional<std::string> hint;
        WallTime start;
        WallTime lastSeen;
        std::optional<double> idle; // seconds
        std::optional<std::string> doc; // at most 200 characters
        std::optional<double> typingMs;
        std::optional<std::int64_t> chars;
        // The account the segment was sensed for, so a recovered row is
        // only ever uploaded with that account; absent in older files.
        std::optional<std::string> userId;

        // Whether a recovered checkpoint still becomes an activity event:
        // it spans at least 20 s and less than a day.
        bool recoverable() const;

        bool operator==(const InFlight&) const = default;
    };

    // driftstats.json: drifts caught on one day.
    struct DriftStats {
        std::string day; // "yyyy-MM-dd"
        std::int64_t count = 0;

        bool operator==(const DriftStats&) const = default;
    };

    // restricted.json: per commitment, subjects taken out of its work.
    struct Restricted {
        std::optional<std::map<std::string, std::vector<std::string>>> subjects;

        bool operator==(const Restricted&) const = default;
    };

    // vouched.json: per commitment, subjects the user said belong to the
    // work, and the reasons given, oldest first.
    struct Vouched {
        std::optional<std::map<std::string, std::vector<std::string>>> subjects;
        // "commitment id|subject" -> reason, in the order given.
        std::optional<std::vector<std::pair<std::string, std::string>>> reasons;

        bool operator==(const Vouched&) const = default;
    };

    // schedule.json: the reminder keys announced on one day.
    struct ScheduleRecord {
        std::string day;
        std::vector<std::string> keys; // in the order announced

        bool operator==(const ScheduleRecord&) const = default;
    };

    // The result of loading the signed-in session.
    struct SessionLoad {
        enum class Kind {
            signedIn,    // `session` holds it
            unavailable, // an item may exist but could not be read now (`status`); retried later
            signedOut,   // there is no item and no usable old file
        };
        Kind kind = Kind::signedOut;
        std::optional<AuthSession> session;
        std::int32_t status = 0;

        static SessionLoad signedIn(AuthSession session) { return {Kind::signedIn, std::move(session), 0}; }
        static SessionLoad unavailable(std::int32_t status) { return {Kind::unavailable, std::nullopt, status}; }
        static SessionLoad signedOut() { return {}; }

        // Sessions compare by their JSON with sorted keys; two that cannot
        // be encoded are equal.
        friend bool operator==(const SessionLoad& a, const SessionLoad& b);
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

    // ---- Signed-in session (keychain item `sessionAccount`)
    static SessionLoad classify(const Keychain::Read& read);
    // From the keychain; when it holds none, a session.json left by an
    // older version is moved into the keychain and deleted. After a sign-out
    // whose deletion failed, signed out, with the deletion tried again.
    SessionLoad loadSessionState();
    // True when the keychain item now holds the session.
    bool saveSession(const AuthSession& session);
    // Deletes the item and any old session.json. A deletion the keychain
    // refuses is logged and noted in the folder, so the item is never read
    // back as a session and its deletion is tried again at the next load.
    void clearSession();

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
    // The account's last day whose first open the server has heard of.
    std::optional<std::string> openDay(const std::string& userId) const;
    void setOpenDay(const std::string& userId, const std::string& dayKey);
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

    // ---- Flags (flags.json)
    Flags readFlags() const;
    // Each setter writes the whole record, changed or not.
    void setRhythmRevealSeen();
    void setSummonRevealSeen();
    void setSessionRevealSeen();
    void setAskedBestTime();
    void setAskedPulledAway();
    // True the first time for its kind.
    bool claimSting(StingKind kind);
    // Starts the first run over here: deletes flags.json and onboard.json,
    // nothing else.
    void resetFirstRunFlags();

    // ---- Onboarding record (onboard.json)
    // Replaces any record with the answers as given, stamped now.
    void writeOnboardRecord(const std::string& slipped, const std::string& breaks, const std::string& kind);
    std::optional<OnboardRecord> readOnboardRecord() const;
    // Stamps pushedAt now; does nothing without a record.
    void markOnboardRecordPushed();

    // ---- In-flight segment and drift counts
    void writeInFlight(const InFlight& record);
    std::optional<InFlight> readInFlight() const;
    void clearInFlight();
    // The same read and writes as work for a serial queue: they hold the
    // file's path, never the store, so they may run after it is gone. Once
    // a write has put the file down whole, the writes after it skip reading
    // it back to look for damage to set aside: nothing else writes it.
    std::function<std::optional<InFlight>()> inFlightRead() const;
    std::function<void()> inFlightWrite(const InFlight& record) const;
    std::function<void()> inFlightClear() const;
    void writeDriftStats(const std::string& day, std::int64_t count);
    std::optional<DriftStats> readDriftStats() const;

    // ---- Restricted and vouched subjects. Subjects are compared lower-
    // cased; commitment ids as given. At most 40 subjects per commitment.
    // Adds the subject (written only when new), then withdraws its vouch.
    void restrict(const std::string& commitmentId, const std::string& subject);
    bool isRestricted(const std::string& commitmentId, const std::string& subject) const;
    std::vector<std::string> restrictedSubjects(const std::string& commitmentId) const;
    // Takes the subject out again; writes only when it was restricted.
    void unrestrict(const std::string& commitmentId, const std::string& subject);
    // Adds the subject and keeps a non-blank reason (trimmed, at most 200
    // characters; at most 200 reasons, the oldest dropped first). Always
    // writes, so a new reason for a known subject is kept.
    void vouch(const std::string& commitmentId, const std::string& subject, const std::string& reason);
    // Writes only when the subject was vouched.
    void unvouch(const std::string& commitmentId, const std::string& subject);
    bool hasVouched(const std::string& commitmentId, const std::string& subject) const;

    // ---- Reminder schedule and pick-up ledgers
    // Records `key` for `day`; another day first drops the old keys.
    void markReminderFired(const std::string& key, const std::string& day);
    std::optional<ScheduleRecord> readSchedule() const;
    // Stores the user's ledger, or removes it when none; writes only when
    // that changes the file, and keeps the other users' ledgers.
    void setPickupLedger(const std::string& userId, const std::optional<PickupLedger>& ledger);
    std::optional<PickupLedger> readPickupLedger(const std::string& userId) const;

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
    template <typename Edit>
    void setFlag(Edit edit);

    std::filesystem::path dir_;
    std::string sessionAccount_;
    Keychain& keychain_;
    const Clock& clock_;
    std::optional<std::string> deviceId_;
    std::optional<std::int64_t> pendingCountCache_;
    // Whether the checkpoint file is known to be this store's own, whole
    // write; shared with the work that writes it.
    struct PrefsReading {
        std::optional<AtomicFile::Stamp> stamp; // nothing: the file was missing
        Prefs prefs;
    };
    mutable std::optional<PrefsReading> prefsReading_;
    std::shared_ptr<std::atomic<bool>> inFlightWhole_ = std::make_shared<std::atomic<bool>>(false);
};
