/*
 * Tests AccountService through AccountFixture's fake keychain, routed fake HTTP replies, a
 * hand-advanced queue and the `steps` list that the service's hooks append to. Each test prepares
 * keychain state or routes, calls one account entry point, then advances or drains the queue and
 * checks four things: the hooks' recorded order, the session installed in the gate, the session
 * state the store reads back, and the requests that were sent. The cases cover restoring a session
 * while the keychain is locked and retrying on a thirty-second timer, the step order of adopting a
 * session and of signing out, email-code and identity-token sign-in, the error sentences, how
 * preference replies are read, replies that arrive after the account changed, time zone stamping,
 * onboarding reconfirmation and display name pushes.
 */
#include "AccountFixture.h"
#include "platform/LocalTime.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

using Kind = SessionStore::SessionLoad::Kind;

// Shared helpers that reach into the fixture's fake keychain and the recorded steps.
class AccountServiceTest : public AccountFixture {
protected:
    // Writes the session as the JSON text the service reads back under "auth-session" in the
    // data-protection store, bypassing the service so a test can plant or replace a stored
    // session.
    void putKeychainSession(const AuthSession& session) { keychain.state(Keychain::Store::dataProtection).items["auth-session"] = json(session).dump(); }
    // Locking makes reads and stores both fail with kInteractionNotAllowed; unlocking resets both
    // optionals so the fake succeeds again, and both must move together or a restore could read
    // but not save.
    void lockKeychain(bool locked)
    {
        auto& state = keychain.state(Keychain::Store::dataProtection);
        if (locked) {
            state.readFailure = Keychain::kInteractionNotAllowed;
            state.storeFailure = Keychain::kInteractionNotAllowed;
        } else {
            state.readFailure.reset();
            state.storeFailure.reset();
        }
    }
    // Counts how often one step name was recorded, so a test can tell a single run from a repeated
    // one.
    std::size_t count(const std::string& step) const { return static_cast<std::size_t>(std::count(steps.begin(), steps.end(), step)); }
};

// A restore that meets a locked keychain leaves the account signed out and tries again on a
// thirty-second tick until a read succeeds.
TEST_F(AccountServiceTest, RestoreRetriesEveryThirtySecondsWhileTheKeychainIsLocked)
{
    putKeychainSession(sessionFor("u1", 3600));
    lockKeychain(true);
    // The read fails here, so nothing is installed and the retry timer starts at this moment.
    account->loadSessionFromStore();
    EXPECT_FALSE(gate->session());
    // The tick at 30 s still finds the keychain locked.
    queue.advanceBy(30s);
    EXPECT_FALSE(gate->session());

    lockKeychain(false);
    // Unlocked at 30 s, the next attempt belongs to the 60 s tick, so 59 s shows nothing and only
    // the further second brings the session in.
    queue.advanceBy(29s);
    EXPECT_FALSE(gate->session()) << "not before the next tick";
    queue.advanceBy(1s);
    ASSERT_TRUE(gate->session());
    EXPECT_EQ(gate->session()->userId, "u1");
    // One updateTracking shows the restored session was taken up once.
    EXPECT_EQ(count("updateTracking"), 1u);
    EXPECT_EQ(keychain.state(Keychain::Store::dataProtection).storeCalls, 0) << "a restore does not save again";

    // Five more minutes with no further updateTracking shows the timer was stopped after the
    // success.
    queue.advanceBy(5min);
    EXPECT_EQ(count("updateTracking"), 1u) << "the retry stopped for good";
    // u2 is planted straight into the keychain; the second load must not replace the live u1
    // session, and afterwards the keychain reads back u1 as well.
    putKeychainSession(sessionFor("u2", 3600));
    account->loadSessionFromStore();
    EXPECT_EQ(gate->session()->userId, "u1") << "a second restore drops the loaded copy";
    EXPECT_EQ(store.loadSessionState().session->userId, "u1") << "and the keychain holds the session in use";
}

// Locked from the start, so the first restore fails and the sign-in's save is refused. The later
// successful read finds no item and must keep u1 rather than sign out.
TEST_F(AccountServiceTest, ARetryFindingNoItemKeepsAndSavesTheSessionAdoptedMeanwhile)
{
    lockKeychain(true);
    account->loadSessionFromStore();
    signInAs("u1"); // the keychain refuses this save
    // While reads fail the store reports unavailable rather than signed out.
    EXPECT_EQ(store.loadSessionState().kind, Kind::unavailable);

    lockKeychain(false);
    queue.advanceBy(30s);
    // The retry after unlocking installs nothing new but saves u1's session, which now reads back
    // as signed in with u1's access token.
    ASSERT_TRUE(gate->session());
    EXPECT_EQ(gate->session()->userId, "u1");
    const auto saved = store.loadSessionState();
    ASSERT_EQ(saved.kind, Kind::signedIn);
    EXPECT_EQ(saved.session->accessToken, "u1-access");
    // The store count taken after that save must not grow over five minutes, so the retry ended
    // with it.
    const int stores = keychain.state(Keychain::Store::dataProtection).storeCalls;
    queue.advanceBy(5min);
    EXPECT_EQ(keychain.state(Keychain::Store::dataProtection).storeCalls, stores) << "and stops retrying";
}

// A restored account whose first run was left in progress goes through a shorter list than a fresh
// adoption and ends by turning onboarding back on.
TEST_F(AccountServiceTest, ARestoreResumesAnOnboardingLeftUnfinished)
{
    putKeychainSession(sessionFor("u1", 3600));
    store.setFirstRunInProgress("u1", true);
    account->loadSessionFromStore();
    EXPECT_EQ(steps, (std::vector<std::string>{"updateTracking", "panelRefresh", "seedPhoneInvite", "onboardingActive=true"}));
}

// Paused and onboarding-shown are set beforehand to show that adopting a session clears the pause
// and runs the full list in this exact order.
TEST_F(AccountServiceTest, AdoptingASessionRunsEveryStepInOrder)
{
    routeBrain("get_prefs", 200, R"({"aiEnabled":false})");
    account->setUserPaused(true);
    onboardingShown = true;
    account->adoptSession(sessionFor("user-7", 3600));
    EXPECT_EQ(steps, (std::vector<std::string>{"updateTracking", "panelReset", "growthSeed=6", "panelRefresh", "refreshAlways", "refreshDailyLoop force",
                         "migrateOnboardProfile", "seedPhoneInvite"}));
    EXPECT_FALSE(account->userPaused());
    // aiEnabled keeps its on value until the routed get_prefs reply is delivered by the queue
    // below.
    EXPECT_TRUE(account->aiEnabled()) << "on until the preferences are read";
    EXPECT_EQ(store.loadSessionState().session->userId, "user-7");
    EXPECT_EQ(store.accountSetup("user-7").firstRunInProgress, true);
    EXPECT_TRUE(presence->running());

    // Draining the queue delivers the one get_prefs reply, turning the coach off, and stamps the
    // time zone as name and offset in minutes joined by "|".
    queue.runUntilIdle();
    EXPECT_FALSE(account->aiEnabled());
    EXPECT_TRUE(account->accountPrefsLoaded());
    EXPECT_EQ(brainActions(), (std::vector<std::string>{"get_prefs"}));
    EXPECT_EQ(store.timezoneWritten("user-7"), "Europe/Berlin|60");
}

// Drift stats are written for an earlier day with a count of 4. A session with ten seconds of life
// is installed so the call started by ask is still pending when sign-out runs.
TEST_F(AccountServiceTest, SignOutInnerUndoesTheAccountInOrder)
{
    signInAs("u1");
    store.writeDriftStats("2025-12-31", 4);
    gate->install(sessionFor("u1", 10, "u1-access"));
    auto parked = ask();
    steps.clear();

    // The exact order matters: the hint and pickups close before the daily loop refreshes, and the
    // panel is reset and redrawn only after tracking and the drift count have been updated.
    account->signOutInner();
    EXPECT_EQ(steps, (std::vector<std::string>{"closeTidyUpHint", "pickupsSignedOut", "refreshDailyLoop force", "clearZelkorDid", "updateTracking",
                         "driftsToday=0 " + LocalTime::dayKey(queue.now()), "panelReset", "panelRefresh"}));
    // The pending call is answered with "error" instead of being left waiting.
    EXPECT_EQ(*parked, "error");
    EXPECT_FALSE(gate->session());
    EXPECT_EQ(store.loadSessionState().kind, Kind::signedOut);
    // The drift file is rewritten for today's key from the queue's clock with count 0, replacing
    // the older day's 4.
    EXPECT_EQ(readFile("driftstats.json"), (json{{"day", LocalTime::dayKey(queue.now())}, {"count", 0}}));
    EXPECT_FALSE(presence->running());
}

// Two rounds of requesting and verifying a code. Answers are collected in call order, so the
// expected list pairs each call with its reply: a successful send gives nullopt, an expired code
// and a server failure each give their own sentence.
TEST_F(AccountServiceTest, EmailCodeSignIn)
{
    std::vector<std::optional<std::string>> answers;
    route("POST", "/auth/v1/otp", 200, "{}");
    route("POST", "/auth/v1/verify", 403, R"({"error_code":"otp_expired"})");
    account->requestCode("ana@example.com", [&](auto error) { answers.push_back(error); });
    account->verifyCode("ana@example.com", "00000000", [&](auto error) { answers.push_back(error); });
    queue.runUntilIdle();
    // The 403 for otp_expired installs no session.
    EXPECT_FALSE(gate->session());

    // The routes are swapped before the second round, so verify now succeeds and the code request
    // fails with a 500.
    route("POST", "/auth/v1/verify", 200, AuthReplies::token("ana", "ana-access", "ana-refresh"));
    route("POST", "/auth/v1/otp", 500, "");
    account->verifyCode("ana@example.com", "12345678", [&](auto error) { answers.push_back(error); });
    account->requestCode("ana@example.com", [&](auto error) { answers.push_back(error); });
    queue.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt, "That code didn\u2019t work. Check it and try again.", std::nullopt,
                           "The Zelkor service couldn\u2019t send the code just now. Try again in a moment."}));
    ASSERT_TRUE(gate->session());
    EXPECT_EQ(gate->session()->userId, "ana");
}

// Only the service's own refusal of the request blames the address.
TEST(AccountServiceCodeFailureTest, SendCodeBlamesTheAddressOnlyWhenTheServiceRefusedIt)
{
    // One row per failure: a label printed with a failing check, the backend error, and the
    // sentence codeFailure must give for it.
    const struct {
        const char* name;
        BackendError error;
        std::string sentence;
    } rows[] = {
        {"no connection", TransportError{TransportError::Kind::network, "Connection refused"}, AccountService::Sentence::serviceUnreachable},
        {"timeout", TransportError{TransportError::Kind::timeout, "timed out"}, AccountService::Sentence::serviceUnreachable},
        {"refused URL", TransportError{TransportError::Kind::badUrl, "The backend URL is refused: why."}, "The backend URL is refused: why."},
        {"address refused", SupaError::http(422, "{}"), AccountService::Sentence::codeNotSent},
        {"too many", SupaError::http(429, "{}"), AccountService::Sentence::serviceFailed},
        {"server trouble", SupaError::http(502, ""), AccountService::Sentence::serviceFailed},
    };
    // Network and timeout failures map to unreachable, a bad URL passes its own message through,
    // 422 alone gives codeNotSent, and 429 and 502 both map to serviceFailed.
    for (const auto& row : rows) EXPECT_EQ(AccountService::codeFailure(row.error), row.sentence) << row.name;
}

// The identity provider's token and name sign in. The callback must run before the name is cached,
// because caching waits for the server to accept the profile write.
TEST_F(AccountServiceTest, IdentityTokenSignInAnswersBeforeTheNameReachesTheServer)
{
    route("POST", "/auth/v1/token?grant_type=id_token", 200, AuthReplies::token("bo", "bo-access", "bo-refresh"));
    identity.next = IdentityTokenProvider::Credential{"id-token", "Bo Lind"};
    bool answered = false;
    account->signInWithIdentityProvider([&](auto error) {
        EXPECT_FALSE(error);
        EXPECT_FALSE(store.cachedDisplayName("bo")) << "the server has not accepted the name yet";
        answered = true;
    });
    queue.runUntilIdle();
    EXPECT_TRUE(answered);
    // The provider's token is sent as id_token in the token grant body.
    EXPECT_EQ(bodyOf(sentTo("/auth/v1/token")[0])["id_token"], "id-token");
    EXPECT_EQ(store.cachedDisplayName("bo"), "Bo Lind");
    EXPECT_EQ(steps.back(), "displayName=Bo Lind");

    // After signing out, an Apple sign-in with an empty name must add no profile write; comparing
    // counts taken before and after shows that.
    account->signOutInner();
    const auto profileWrites = sentTo("/rest/v1/profiles").size();
    account->signInWithApple("id-token", "", [](auto) {});
    queue.runUntilIdle();
    EXPECT_EQ(sentTo("/rest/v1/profiles").size(), profileWrites) << "an empty name is not sent";

    // The live provider, built on the test queue, reports that it cannot be used here.
    LiveIdentityTokenProvider live(queue);
    EXPECT_FALSE(live.available());
}

// Signed out, the panel toggle only opens the sign-in window and sends no request. Signed in, it
// signs out, but first closes the device's presence row.
TEST_F(AccountServiceTest, PanelToggleSignedOutOpensSignInWithoutSigningOff)
{
    account->toggleAuth();
    EXPECT_EQ(steps, (std::vector<std::string>{"closeStatusMenu", "onboardingActive=false", "signInRequested=true", "showWindow", "panelRefresh"}));
    EXPECT_TRUE(http.requests().empty());

    signInAs("u1");
    steps.clear();
    account->toggleAuth();
    EXPECT_FALSE(gate->session());
    const auto presenceWrites = sentTo("/rest/v1/device_presence");
    ASSERT_FALSE(presenceWrites.empty());
    // A presence row whose left_at equals its online_at is how a sign-off is written.
    EXPECT_EQ(bodyOf(presenceWrites.back())[0]["left_at"], bodyOf(presenceWrites.back())[0]["online_at"]) << "the device signed off first";
}

// resolveAccount answers nullopt while signed out, yet only once the queue runs. Signed in, only a
// string "state" passes through; a number or an array reply gives nullopt.
TEST_F(AccountServiceTest, ResolveAccountPassesTheServersWordThrough)
{
    std::vector<std::optional<std::string>> states;
    auto resolve = [&] { account->resolveAccount([&](auto state) { states.push_back(state); }); };
    resolve();
    EXPECT_TRUE(states.empty()) << "answered later even when signed out";
    queue.runUntilIdle();

    signInAs("u1");
    for (const char* reply : {R"({"state":"returning"})", R"({"state":7})", "[]"}) {
        routeBrain("resolve_account", 200, reply);
        resolve();
        queue.runUntilIdle();
    }
    EXPECT_EQ(states, (std::vector<std::optional<std::string>>{std::nullopt, "returning", std::nullopt, std::nullopt}));
    // The last brain request names this device as "mac".
    EXPECT_EQ(bodyOf(sentTo("/functions/v1/brain").back())["device"], "mac");
}

// One reply to get_prefs and what it should leave behind: whether prefs count as loaded, the coach
// flag, and the value handed to setAmbientEnabled, or nullopt if it was never called.
struct PrefsCase {
    const char* name;
    int status;
    const char* reply;
    bool loaded;
    bool aiEnabled;
    std::optional<bool> ambient; // what the panel was shown
};
// Makes gtest print the case's name in failure messages instead of the struct's raw bytes.
void PrintTo(const PrefsCase& c, std::ostream* out) { *out << c.name; }

class PrimePrefsTest : public AccountServiceTest, public ::testing::WithParamInterface<PrefsCase> {};

TEST_P(PrimePrefsTest, ReadsTheAccountPreferences)
{
    const PrefsCase& c = GetParam();
    std::optional<bool> ambient;
    // Records the value pushed to the panel so a test can tell "not called" from "called with
    // false".
    account->hooks.setAmbientEnabled = [&](bool on) { ambient = on; };
    routeBrain("get_prefs", c.status, c.reply);
    signInAs("u1");
    EXPECT_EQ(account->accountPrefsLoaded(), c.loaded);
    EXPECT_EQ(account->aiEnabled(), c.aiEnabled);
    EXPECT_EQ(ambient, c.ambient);
}

// A real false turns the coach off. Absent keys leave both settings on. The text "false" is
// ignored while a real ambientBg false still applies. An array or a 500 loads nothing and never
// calls the ambient hook.
INSTANTIATE_TEST_SUITE_P(Replies, PrimePrefsTest,
    ::testing::Values(PrefsCase{"CoachOff", 200, R"({"aiEnabled":false})", true, false, true},
        PrefsCase{"EmptyObjectMeansBothOn", 200, "{}", true, true, true},
        PrefsCase{"TextIsNotABoolean", 200, R"({"aiEnabled":"false","ambientBg":false})", true, true, false},
        PrefsCase{"ArrayChangesNothing", 200, "[]", false, true, std::nullopt},
        PrefsCase{"FailureChangesNothing", 500, "", false, true, std::nullopt}));

// A get_prefs reply that arrives after its account signed out must be ignored even though another
// account is now signed in.
TEST_F(AccountServiceTest, PreferencesReadForAnAccountNoLongerSignedInAreDropped)
{
    route("POST", "/functions/v1/brain", 200, R"({"aiEnabled":false})");
    // Holds every get_prefs request unanswered by returning nullopt, and passes all other requests
    // to the earlier responder so sign-in and sign-out still complete.
    http.responder = [this, fallback = http.responder](const HttpRequest& request) -> std::optional<HttpResult> {
        if (pathOf(request) == "/functions/v1/brain" && bodyOf(request)["action"] == "get_prefs") return std::nullopt; // held
        return fallback(request);
    };
    signInAs("u1");
    account->signOutInner();
    signInAs("u2");
    http.completeNext(200, R"({"aiEnabled":false})"); // u1's answer arrives now
    queue.runUntilIdle();
    // The held reply said false, yet the coach stays on, so the answer meant for u1 was not
    // applied to u2.
    EXPECT_TRUE(account->aiEnabled());
}

// A stamp that matches the current reading skips the profile write. A refused write leaves the
// stamp alone so the next call tries again, and only an accepted write updates it.
TEST_F(AccountServiceTest, TimeZoneIsWrittenOncePerChangeAndOnlyStampedWhenAccepted)
{
    store.setTimezoneWritten("u1", "Europe/Berlin|60");
    signInAs("u1");
    EXPECT_TRUE(sentTo("/rest/v1/profiles").empty());

    // A half-hour offset (-210 minutes) shows the offset is stored in minutes, not hours.
    account->hooks.timeZone = [] { return AccountService::TimeZoneReading{"America/St_Johns", -210}; };
    route("POST", "/rest/v1/profiles", 400, R"({"code":"PGRST204"})");
    account->writeTimezoneIfChanged();
    queue.runUntilIdle();
    EXPECT_EQ(store.timezoneWritten("u1"), "Europe/Berlin|60") << "refused: not stamped, tried again next time";

    route("POST", "/rest/v1/profiles", 201);
    account->writeTimezoneIfChanged();
    queue.runUntilIdle();
    const auto writes = sentTo("/rest/v1/profiles");
    // Two writes, the refused one and the accepted one, show the refusal did not stamp the reading
    // and so the second call sent it again.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(bodyOf(writes[1])[0]["tz_name"], "America/St_Johns");
    EXPECT_EQ(bodyOf(writes[1])[0]["tz_offset_minutes"], -210);
    EXPECT_EQ(store.timezoneWritten("u1"), "America/St_Johns|-210");
}

// Three accounts signed in and out in turn. Only "pending" gets a complete_onboarding call, after
// which its setup reads as confirmed; "fresh" has nothing stored and "done" is not asked again.
TEST_F(AccountServiceTest, OnboardingIsReconfirmedOnlyWhenFinishedAndUnconfirmed)
{
    store.setOnboardingFinished("done", true);
    store.setOnboardingFinished("pending", false);
    for (const char* user : {"fresh", "done", "pending"}) {
        signInAs(user);
        account->signOutInner();
    }
    const auto actions = brainActions();
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "complete_onboarding"), 1);
    EXPECT_EQ(store.accountSetup("pending").onboardingConfirmed, true);
}

// A name set while signed out, and an empty name, send nothing, so the one profile write is the
// sign-in's time zone. A non-empty name is sent and recorded exactly as given, spaces included.
TEST_F(AccountServiceTest, DisplayNameIsPushedOnlyWhenSignedInAndNotEmpty)
{
    account->setDisplayName("Ana");
    signInAs("u1");
    account->setDisplayName("");
    queue.runUntilIdle();
    EXPECT_EQ(sentTo("/rest/v1/profiles").size(), 1u) << "the time zone only";

    account->setDisplayName(" Ana ");
    queue.runUntilIdle();
    EXPECT_EQ(bodyOf(sentTo("/rest/v1/profiles").back())[0]["display_name"], " Ana ");
    EXPECT_EQ(steps.back(), "displayName= Ana ");
}

} // namespace
