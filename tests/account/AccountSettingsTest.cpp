/*
 * Tests the settings object's reads and writes for the account page: profile name and about,
 * work-about text, preferences, avatar upload, pairing code, presence list and account deletion.
 * It uses the same fixture of fake HTTP routes, fake keychain and hand-driven queue. Each test
 * checks what reaches the caller's callback, what the store caches and which requests go out,
 * including when the signed-in account changes while a request is still pending.
 */
#include "AccountFixture.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

using Name = std::optional<std::string>;

class AccountSettingsTest : public AccountFixture {};

// Signed out, loadAccount answers right away with two nullopts. Signed in, a blank server name
// falls back to the cached name, trimmed from "  Ana\n" to "Ana" and pushed to the server, while
// "about" keeps its spaces. A non-blank server name is trimmed and replaces the cache, and a null
// about becomes nullopt.
TEST_F(AccountSettingsTest, LoadAccountPrefersTheProfileAndPushesACachedNameItLacks)
{
    std::vector<std::pair<Name, Name>> answers;
    auto load = [&] { settings->loadAccount([&](Name name, Name about) { answers.emplace_back(name, about); }); };
    load();
    ASSERT_EQ(answers.size(), 1u) << "signed out: at once";
    EXPECT_EQ(answers[0], std::make_pair(Name(), Name()));

    signInAs("u1");
    store.setCachedDisplayName("  Ana\n", "u1");
    route("GET", "/rest/v1/profiles", 200, R"([{"display_name":"  ","about":" writes "}])");
    load();
    queue.runUntilIdle();
    EXPECT_EQ(answers.back(), std::make_pair(Name("Ana"), Name(" writes ")));
    EXPECT_EQ(bodyOf(sentTo("/rest/v1/profiles?on_conflict=id").back())[0]["display_name"], "Ana") << "the cached name is pushed";

    route("GET", "/rest/v1/profiles", 200, R"([{"display_name":" Ana Lind ","about":null}])");
    load();
    queue.runUntilIdle();
    EXPECT_EQ(answers.back(), std::make_pair(Name("Ana Lind"), Name()));
    EXPECT_EQ(store.cachedDisplayName("u1"), "Ana Lind");
}

// Profile GETs are held so the reply for u1 arrives after u2 has signed in.
TEST_F(AccountSettingsTest, LoadAccountActsOnlyForTheAccountItReadFor)
{
    signInAs("u1");
    store.setCachedDisplayName("Ana", "u1");
    http.responder = [this, fallback = http.responder](const HttpRequest& request) -> std::optional<HttpResult> {
        if (request.method == "GET" && pathOf(request).rfind("/rest/v1/profiles", 0) == 0) return std::nullopt; // held
        return fallback(request);
    };
    std::vector<std::pair<Name, Name>> answers;
    settings->loadAccount([&](Name name, Name about) { answers.emplace_back(name, about); });
    account->signOutInner();
    signInAs("u2");
    const auto profileWrites = sentTo("/rest/v1/profiles?on_conflict=id").size();
    // The held reply names "Someone". It is answered to the caller as two nullopts, caches nothing
    // for either account and pushes nothing.
    http.completeNext(200, R"([{"display_name":"Someone"}])");
    queue.runUntilIdle();

    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(Name(), Name()));
    EXPECT_EQ(store.cachedDisplayName("u1"), "Ana");
    EXPECT_FALSE(store.cachedDisplayName("u2"));
    EXPECT_EQ(sentTo("/rest/v1/profiles?on_conflict=id").size(), profileWrites) << "nothing pushed for the new account";
}

// A ten-second session makes loadAccount refresh first. The refresh fails at the network, so with
// no token the answer is the cached name and no about.
TEST_F(AccountSettingsTest, LoadAccountWithoutATokenAnswersTheCachedName)
{
    store.setCachedDisplayName("Ana", "u1");
    gate->install(sessionFor("u1", 10));
    std::optional<std::pair<Name, Name>> answer;
    settings->loadAccount([&](Name name, Name about) { answer.emplace(name, about); });
    http.completeNext(FakeHttpTransport::networkError()); // the refresh
    queue.runUntilIdle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::make_pair(Name("Ana"), Name()));
}

// Four brain actions are routed with replies that test how each reply is read.
TEST_F(AccountSettingsTest, WorkAboutAndPreferencesReadTheReplyAsTheyShould)
{
    signInAs("u1");
    routeBrain("get_profile", 200, R"({"about":"   ","derived":7})");
    routeBrain("save_profile", 200, R"({"error":"nope"})");
    routeBrain("get_prefs", 200, "{}");
    routeBrain("set_prefs", 200, R"({"ok":true})");
    std::optional<std::pair<Name, Name>> about;
    std::optional<bool> saved, set;
    std::optional<std::optional<AccountPrefs>> prefs;
    settings->loadWorkAbout([&](Name a, Name d) { about.emplace(a, d); });
    settings->saveWorkAbout("I write", [&](bool ok) { saved = ok; });
    account->setAiEnabled(false);
    settings->loadPrefs([&](auto p) { prefs = p; });
    queue.runUntilIdle();
    // A blank about becomes empty text, and the non-string derived value becomes nullopt.
    EXPECT_EQ(*about, std::make_pair(Name(""), Name())) << "blank about is empty text, not nothing";
    // A 200 reply carrying an "error" key still counts as a failed save.
    EXPECT_EQ(saved, false);
    // An empty prefs object reads as both settings on, and loading it also switches the coach back
    // on after the earlier setAiEnabled(false).
    EXPECT_EQ(*prefs, (AccountPrefs{true, true}));
    EXPECT_TRUE(account->aiEnabled());
    // The third request to the brain function is the save, carrying the text under profile.about.
    EXPECT_EQ(bodyOf(sentTo("/functions/v1/brain")[2])["profile"], (json{{"about", "I write"}}));

    // set_prefs answers only ok, so the coach takes the value that was asked for.
    settings->setPrefs(AccountPrefs{false, true}, [&](bool ok) { set = ok; });
    queue.runUntilIdle();
    EXPECT_EQ(set, true);
    EXPECT_FALSE(account->aiEnabled()) << "the requested value when the reply has none";
}

// Signed out, and again for a picture that cannot be encoded, saving gives the one sentence. The
// bad picture sends no request. A successful upload goes to the user's own folder as avatar.jpg,
// with the body the encoder made from the input.
TEST_F(AccountSettingsTest, AvatarFailuresGiveTheOneSentence)
{
    std::vector<Name> answers;
    settings->saveAvatar("png", [&](Name e) { answers.push_back(e); });
    signInAs("u1");
    const auto requests = http.requests().size();
    settings->saveAvatar("not a picture", [&](Name e) { answers.push_back(e); });
    EXPECT_EQ(http.requests().size(), requests) << "nothing sent for a picture that cannot be encoded";
    route("POST", "/storage/v1/object/avatars", 200, "{}");
    settings->saveAvatar("png", [&](Name e) { answers.push_back(e); });
    queue.runUntilIdle();
    const char* sentence = "That picture could not be saved. Check your connection and try again.";
    EXPECT_EQ(answers, (std::vector<Name>{sentence, sentence, std::nullopt}));
    EXPECT_EQ(sentTo("/storage/v1/object/avatars/u1/avatar.jpg")[0].body, "jpeg:png");
}

// A 500 gives no code and is not treated as unauthorised. A 401 is flagged unauthorised, marks the
// gate's session suspect and causes exactly one refresh.
TEST_F(AccountSettingsTest, PairingCodeRefusedWith401MarksTheSessionSuspect)
{
    signInAs("u1");
    std::vector<std::pair<bool, bool>> answers; // got a code, unauthorised
    route("POST", "/functions/v1/device-link", 500, "");
    settings->makePairingCode([&](auto code, bool unauthorized) { answers.emplace_back(code.has_value(), unauthorized); });
    queue.runUntilIdle();
    EXPECT_FALSE(gate->sessionSuspect());
    route("POST", "/functions/v1/device-link", 401, R"({"message":"JWT expired"})");
    settings->makePairingCode([&](auto code, bool unauthorized) { answers.emplace_back(code.has_value(), unauthorized); });
    queue.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{false, false}, {false, true}}));
    EXPECT_TRUE(gate->sessionSuspect());
    EXPECT_EQ(refreshCount(), 1u);
}

// Signed out, the presence list still answers only once the queue runs, and the list is empty.
TEST_F(AccountSettingsTest, PresenceListSignedOutIsEmptyAndLater)
{
    std::optional<std::size_t> rows;
    settings->loadPresence([&](auto list) { rows = list.size(); });
    EXPECT_FALSE(rows);
    queue.runUntilIdle();
    EXPECT_EQ(rows, 0u);
}

// A failed deletion leaves the account signed in. A successful one answers true, clears the gate
// and the keychain, and sends exactly two requests in order, with nothing sent after them.
TEST_F(AccountSettingsTest, DeletingTheAccountSignsOffBeforeAskingAndSignsOutOnlyWhenTheServerDidIt)
{
    signInAs("u1");
    std::vector<bool> answers;
    route("POST", "/functions/v1/delete-account-data", 500, "");
    settings->deleteAccount([&](bool ok) { answers.push_back(ok); });
    queue.runUntilIdle();
    EXPECT_TRUE(gate->session());

    route("POST", "/functions/v1/delete-account-data", 200, R"({"ok":true})");
    const auto sentBefore = http.requests().size();
    settings->deleteAccount([&](bool ok) { answers.push_back(ok); });
    queue.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_FALSE(gate->session());
    EXPECT_EQ(store.loadSessionState().kind, SessionStore::SessionLoad::Kind::signedOut);
    // The sign-off goes first; after the deletion nothing is written.
    ASSERT_EQ(http.requests().size(), sentBefore + 2);
    EXPECT_EQ(pathOf(http.requests()[sentBefore]), "/rest/v1/device_presence");
    const auto signOff = bodyOf(http.requests()[sentBefore])[0];
    EXPECT_EQ(signOff["left_at"], signOff["online_at"]);
    EXPECT_EQ(pathOf(http.requests()[sentBefore + 1]), "/functions/v1/delete-account-data");
}

} // namespace
