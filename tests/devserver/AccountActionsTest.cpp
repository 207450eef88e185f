/*
 * Runs account actions against a DevServerHarness, through a client that signs users in and posts
 * named actions to its brain endpoint. Two users are signed in before each test, so each check can
 * also show that one account's writes leave the other's alone. call() checks the HTTP status,
 * printing the action and body on a mismatch, and returns the decoded JSON.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"

#include <gtest/gtest.h>

namespace {

class AccountActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ann = client.signIn("ann@example.com");
        bob = client.signIn("bob@example.com");
    }

    // Expects 200 unless the caller passes another status, such as 400 for refused requests.
    Json call(const DevServerClient::User& user, const std::string& action, const Json& extra = Json::object(), int status = 200)
    {
        const auto response = client.brain(user, action, extra);
        EXPECT_EQ(response.status, status) << action << ": " << response.body;
        return DevServerClient::json(response);
    }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User ann, bob;
};

} // namespace

TEST_F(AccountActionsTest, AnAccountIsNewUntilOnboardingIsCompleteOrItOwnsWork)
{
    // An account reads as new until onboarding completes.
    EXPECT_EQ(call(ann, "resolve_account", Json{{"device", "mac"}}), (Json{{"state", "new"}}));
    EXPECT_EQ(call(ann, "complete_onboarding"), (Json{{"ok", true}}));
    // Completing onboarding again still succeeds.
    EXPECT_EQ(call(ann, "complete_onboarding"), (Json{{"ok", true}})) << "answered every time";
    EXPECT_EQ(call(ann, "resolve_account")["state"], "returning");
    EXPECT_EQ(call(bob, "resolve_account")["state"], "new") << "another account's onboarding is not bob's";

    // Owning a commitment alone is enough to make the second user returning, without onboarding.
    client.seedCommitment(bob, Json::object());
    EXPECT_EQ(call(bob, "resolve_account")["state"], "returning");
}

TEST_F(AccountActionsTest, PrefsAreTrueUntilSetAndEachKeyMaySetAlone)
{
    // Both switches read true until set, and each reply to set_prefs returns the merged pair.
    EXPECT_EQ(call(ann, "get_prefs"), (Json{{"aiEnabled", true}, {"ambientBg", true}}));
    EXPECT_EQ(call(ann, "set_prefs", Json{{"aiEnabled", false}}), (Json{{"aiEnabled", false}, {"ambientBg", true}}));
    EXPECT_EQ(call(ann, "set_prefs", Json{{"ambientBg", false}}), (Json{{"aiEnabled", false}, {"ambientBg", false}}));
    EXPECT_EQ(call(ann, "get_prefs"), (Json{{"aiEnabled", false}, {"ambientBg", false}}));
    EXPECT_EQ(call(bob, "get_prefs"), (Json{{"aiEnabled", true}, {"ambientBg", true}}));

    // A non-boolean value and an empty object are each refused with 400, and the stored switch is
    // unchanged.
    call(ann, "set_prefs", Json{{"aiEnabled", "no"}}, 400);
    call(ann, "set_prefs", Json::object(), 400);
    EXPECT_EQ(call(ann, "get_prefs")["aiEnabled"], false) << "a refused change keeps what was stored";
}

TEST_F(AccountActionsTest, SwitchesSetByPrefsAreWhereEveryReaderLooks)
{
    const Json recovery{{"mode", "recovery"}, {"snapshot", {{"outcome", "Report drafted"}, {"category", "too_large"}, {"mode", "guard"}}}};
    call(ann, "set_prefs", Json{{"aiEnabled", false}, {"ambientBg", false}});
    // With aiEnabled off, the qel-ai function answers 503 with "coach_off", while the other
    // account still gets 200.
    const auto off = client.function(ann, "qel-ai", recovery);
    EXPECT_EQ(off.status, 503) << "the next-step coach is off too";
    EXPECT_EQ(DevServerClient::json(off)["error"], "coach_off");
    EXPECT_EQ(client.function(bob, "qel-ai", recovery).status, 200);
    const Json turn{{"turns", Json::array({{{"role", "user"}, {"text", "Write the quarterly report draft"}}})}, {"scope", "free"}};
    // assistant_turn still answers 200 but reports "coach_off" as its source.
    EXPECT_EQ(call(ann, "assistant_turn", turn)["source"], "coach_off");

    // The background switch is read straight from the profile's app_state JSON over REST, using a
    // select alias.
    const auto ambient = client.get(ann, "/rest/v1/profiles?select=ambient:app_state->ambientBg&id=eq." + ann.id);
    ASSERT_EQ(ambient.status, 200);
    EXPECT_EQ(DevServerClient::json(ambient), (Json::array({{{"ambient", false}}}))) << "the program reads the background switch over REST";

    call(ann, "set_prefs", Json{{"aiEnabled", true}});
    // Turning the switch back on restores the qel-ai function.
    EXPECT_EQ(client.function(ann, "qel-ai", recovery).status, 200);
}

TEST_F(AccountActionsTest, TheProfileIsMergedKeyByKeyAndReadBack)
{
    // An empty profile reads back as empty about and derived strings.
    EXPECT_EQ(call(ann, "get_profile"), (Json{{"about", ""}, {"derived", ""}}));
    EXPECT_EQ(call(ann, "save_profile", Json{{"profile", {{"slipped", "Email"}, {"workKind", "Writing"}}}})["profile"],
        (Json{{"slipped", "Email"}, {"workKind", "Writing"}}));
    // Saving one key keeps the keys saved before, so the profile now holds three.
    const Json merged = call(ann, "save_profile", Json{{"profile", {{"about", "I write grants."}}}})["profile"];
    EXPECT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged["about"], "I write grants.");
    EXPECT_EQ(merged["slipped"], "Email");
    // After saving, get_profile shows the saved about text and "Writing" as the derived value.
    EXPECT_EQ(call(ann, "get_profile"), (Json{{"about", "I write grants."}, {"derived", "Writing"}}));
    EXPECT_EQ(call(bob, "get_profile")["about"], "");

    // Refused saves: a profile that is not an object, a non-string value, an unknown key, and a
    // 5000-character text. None of them changes what is stored.
    call(ann, "save_profile", Json{{"profile", "about"}}, 400);
    call(ann, "save_profile", Json{{"profile", {{"about", 7}}}}, 400);
    call(ann, "save_profile", Json{{"profile", {{"password", "x"}}}}, 400);
    call(ann, "save_profile", Json{{"profile", {{"about", std::string(5000, 'a')}}}}, 400);
    EXPECT_EQ(call(ann, "get_profile")["about"], "I write grants.");
}
