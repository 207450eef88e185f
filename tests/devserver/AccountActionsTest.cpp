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
    EXPECT_EQ(call(ann, "resolve_account", Json{{"device", "mac"}}), (Json{{"state", "new"}}));
    EXPECT_EQ(call(ann, "complete_onboarding"), (Json{{"ok", true}}));
    EXPECT_EQ(call(ann, "complete_onboarding"), (Json{{"ok", true}})) << "answered every time";
    EXPECT_EQ(call(ann, "resolve_account")["state"], "returning");
    EXPECT_EQ(call(bob, "resolve_account")["state"], "new") << "another account's onboarding is not bob's";

    client.seedCommitment(bob, Json::object());
    EXPECT_EQ(call(bob, "resolve_account")["state"], "returning");
}

TEST_F(AccountActionsTest, PrefsAreTrueUntilSetAndEachKeyMaySetAlone)
{
    EXPECT_EQ(call(ann, "get_prefs"), (Json{{"aiEnabled", true}, {"ambientBg", true}}));
    EXPECT_EQ(call(ann, "set_prefs", Json{{"aiEnabled", false}}), (Json{{"aiEnabled", false}, {"ambientBg", true}}));
    EXPECT_EQ(call(ann, "set_prefs", Json{{"ambientBg", false}}), (Json{{"aiEnabled", false}, {"ambientBg", false}}));
    EXPECT_EQ(call(ann, "get_prefs"), (Json{{"aiEnabled", false}, {"ambientBg", false}}));
    EXPECT_EQ(call(bob, "get_prefs"), (Json{{"aiEnabled", true}, {"ambientBg", true}}));

    call(ann, "set_prefs", Json{{"aiEnabled", "no"}}, 400);
    call(ann, "set_prefs", Json::object(), 400);
    EXPECT_EQ(call(ann, "get_prefs")["aiEnabled"], false) << "a refused change keeps what was stored";
}

TEST_F(AccountActionsTest, TheProfileIsMergedKeyByKeyAndReadBack)
{
    EXPECT_EQ(call(ann, "get_profile"), (Json{{"about", ""}, {"derived", ""}}));
    EXPECT_EQ(call(ann, "save_profile", Json{{"profile", {{"slipped", "Email"}, {"workKind", "Writing"}}}})["profile"],
        (Json{{"slipped", "Email"}, {"workKind", "Writing"}}));
    const Json merged = call(ann, "save_profile", Json{{"profile", {{"about", "I write grants."}}}})["profile"];
    EXPECT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged["about"], "I write grants.");
    EXPECT_EQ(merged["slipped"], "Email");
    EXPECT_EQ(call(ann, "get_profile"), (Json{{"about", "I write grants."}, {"derived", "Writing"}}));
    EXPECT_EQ(call(bob, "get_profile")["about"], "");

    call(ann, "save_profile", Json{{"profile", "about"}}, 400);
    call(ann, "save_profile", Json{{"profile", {{"about", 7}}}}, 400);
    call(ann, "save_profile", Json{{"profile", {{"password", "x"}}}}, 400);
    call(ann, "save_profile", Json{{"profile", {{"about", std::string(5000, 'a')}}}}, 400);
    EXPECT_EQ(call(ann, "get_profile")["about"], "I write grants.");
}
