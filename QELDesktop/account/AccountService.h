#pragma once

#include "backend/SupaError.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"
#include "records/AccountPrefs.h"
#include "store/AuthSession.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class GatedCalls;
class IdentityTokenProvider;
class SessionStore;
class SupabaseClient;
class TokenGate;
class UploadFlush;

// How a signed-in session enters and leaves the program, and the account
// chores that follow: restore from the keychain at launch (retried every
// 30 s while the keychain cannot be read), the e-mail code, phone code and
// identity-token sign-ins that all end in adoptSession, the one local
// sign-out, the onboarding's account question, and the account setup,
// preferences, time zone and display name.
//
// Main thread. Completions of the sign-in slots run on the main thread;
// failures give fixed sentences, never the server's text. What belongs to
// other parts of the program is reached through `hooks`, each optional.
// Owned through a shared_ptr; late completions hold it weakly and the
// restore timer dies with it.
class AccountService : public std::enable_shared_from_this<AccountService> {
public:
    using ErrorCompletion = std::function<void(std::optional<std::string> error)>;

    struct Sentence {
        static constexpr const char* codeNotSent = "Couldn\u2019t send the code. Check the address and try again.";
        static constexpr const char* serviceUnreachable = "Couldn\u2019t reach the Zelkor service. Check your connection; then try again.";
        static constexpr const char* serviceFailed = "The Zelkor service couldn\u2019t send the code just now. Try again in a moment.";
        static constexpr const char* codeWrong = "That code didn\u2019t work. Check it and try again.";
        static constexpr const char* pairingWrong =
            "That code didn\u2019t work. It may have expired or already been used. Generate a fresh one on your phone.";
        static constexpr const char* identityFailed = "That didn\u2019t go through. Try again, or use your email.";
    };

    // What "Send code" says when the code was not sent: only the service's
    // own refusal of the request blames the address; no answer says the
    // service cannot be reached, a refused backend URL says why.
    static std::string codeFailure(const BackendError& error);

    static constexpr Seconds kRestoreRetry{30.0};

    // The zone in use: its name and its offset from UTC now, in minutes.
    struct TimeZoneReading {
        std::string identifier;
        long offsetMinutes = 0;
    };

    // What the account's comings and goings call elsewhere.
    struct Hooks {
        // Application shell.
        std::function<void()> updateTracking;
        std::function<void()> showWindow;
        std::function<void()> closeStatusMenu;
        // Panel model.
        std::function<void()> panelRefresh;
        std::function<void()> panelReset;
        std::function<bool()> onboardingActive;
        std::function<void(bool)> setOnboardingActive;
        std::function<void(bool)> setSignInRequested;
        std::function<void(double)> setGrowthSeed;
        std::function<void(const std::string&)> setDisplayName;
        std::function<void(const AccountPrefs&)> setPanelPrefs;
        std::function<void(bool)> setAmbientEnabled;
        // Growth tree: the picture's seed for an account.
        std::function<double(const std::optional<std::string>& userId)> growthSeedFrom;
        // Drift monitor and its day count.
        std::function<void()> refreshAlways;
        std::function<void(const std::string& dayKey)> resetDriftsToday;
        // Daily loop and pick-ups.
        std::function<void(bool force, bool afterConclude)> refreshDailyLoop;
        std::function<void()> pickupsSignedOut;
        // Onboarding.
        std::function<void()> migrateOnboardProfile;
        std::function<void()> seedPhoneInvite;
        std::function<void()> closeTidyUpHint;
        // The per-session event log: empty it and save.
        std::function<void()> clearZelkorDid;
        // The zone in use; the system's when unset.
        std::function<TimeZoneReading()> timeZone;
    };

    AccountService(TokenGate& gate, SupabaseClient& supa, SessionStore& store, GatedCalls& calls, UploadFlush& flush, IdentityTokenProvider& identity,
        MainQueue& queue, const Clock& clock);
    ~AccountService();
    AccountService(const AccountService&) = delete;
    AccountService& operator=(const AccountService&) = delete;

    Hooks hooks;

    // ---- Restore, sign-in, sign-out
    void loadSessionFromStore();
    void adoptSession(AuthSession session);
    void signOutInner();
    // Signs the device off presence (waiting at most 2.5 s), then signs out.
    void signOut();
    // Opens the main window on the sign-in step.
    void signIn();
    // The panel's sign-in and sign-out toggle.
    void toggleAuth();

    // The onboarding's sign-in slots.
    void requestCode(const std::string& email, ErrorCompletion completion);
    void verifyCode(const std::string& email, const std::string& code, ErrorCompletion completion);
    void redeemPairing(const std::string& code, ErrorCompletion completion);
    void signInWithApple(const std::string& identityToken, const std::optional<std::string>& name, ErrorCompletion completion);
    // Whether the identity-token sign-in exists here (the onboarding hides
    // its button otherwise), and the sign-in through the platform's sheet.
    bool identitySignInAvailable() const;
    void signInWithIdentityProvider(ErrorCompletion completion);
    // The server's word for the account ("new", "returning"), or nothing.
    void resolveAccount(std::function<void(std::optional<std::string>)> completion);

    // ---- Account setup, preferences, time zone, display name
    void ensureAccountSetup();
    void primeAccountPrefs();
    void writeTimezoneIfChanged();
    void pushDisplayName(const std::string& name);
    // The onboarding's name field: pushed when signed in and not empty.
    void setDisplayName(const std::string& name);
    bool signedIn() const;
    // The growth reader's ambient flag counts only until the account's own
    // preferences have been read.
    void ambientFromGrowthReader(bool ambient);

    // ---- State read by other parts
    bool userPaused() const { return userPaused_; }
    void setUserPaused(bool paused) { userPaused_ = paused; }
    bool aiEnabled() const { return aiEnabled_; }
    void setAiEnabled(bool on) { aiEnabled_ = on; }
    bool accountPrefsLoaded() const { return accountPrefsLoaded_; }
    void setAccountPrefsLoaded(bool loaded) { accountPrefsLoaded_ = loaded; }
    // Whether the account's tracking, readers and presence run now.
    bool trackingAllowed() const;

    // Marks this device gone on the backend, waiting at most 2.5 s.
    void signOffPresence();

private:
    TimeZoneReading currentTimeZone() const;

    TokenGate& gate_;
    SupabaseClient& supa_;
    SessionStore& store_;
    GatedCalls& calls_;
    UploadFlush& flush_;
    IdentityTokenProvider& identity_;
    MainQueue& queue_;
    const Clock& clock_;

    bool userPaused_ = false;
    bool aiEnabled_ = true;
    bool accountPrefsLoaded_ = false;
    TimerHandle sessionLoadRetry_; // a member: dies with the service, so it may capture `this`
};
