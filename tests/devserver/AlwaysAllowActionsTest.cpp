/*
 * Drives the dev server's "always allow" brain actions through a signed-in client and checks what
 * each reply and the list show. Each test starts with one user signed in; `add` posts a subject
 * with an allowed flag, `list` fetches the list, and `subjects` reduces a list reply to its
 * subject names. The tests cover three things: the round trip and per-user isolation of the list,
 * refusals with named reasons along with the decline count that drives `alwaysSkipped`, and how
 * drift-event answers turn into `alwaysCandidates`.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "platform/ISO.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class AlwaysAllowActionsTest : public ::testing::Test {
protected:
    // Runs before each test, so `user` always holds a fresh token for the same address.
    void SetUp() override { user = client.signIn("al@example.com"); }

    // Returns the raw response rather than parsed JSON, so the refusal cases can check the 422
    // status as well as the body.
    HttpResponse add(const DevServerClient::User& who, const std::string& subject, bool allowed)
    {
        return client.brain(who, "add_always_allow", Json{{"subject", subject}, {"allowed", allowed}});
    }
    Json list(const DevServerClient::User& who) { return DevServerClient::json(client.brain(who, "list_always_allows")); }
    // Keeps the order of `reply["allows"]`, so tests that compare against a vector also check the
    // order the server lists rows in.
    static std::vector<std::string> subjects(const Json& reply)
    {
        std::vector<std::string> out;
        for (const auto& row : reply["allows"]) out.push_back(row["subject"]);
        return out;
    }

    // `client{server}` binds to this member, and members are built in declaration order, so
    // `server` must stay above `client`.
    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
};

TEST_F(AlwaysAllowActionsTest, ARoundTripKeepsTheListPerUser)
{
    // The list later shows "xcode", so a padded, mixed-case subject is stored trimmed and
    // lower-cased.
    const auto added = add(user, "  Xcode ", true);
    ASSERT_EQ(added.status, 200);
    EXPECT_EQ(DevServerClient::json(added), (Json{{"ok", true}, {"browser", false}}));
    EXPECT_EQ(DevServerClient::json(add(user, "Firefox", true))["browser"], true);
    Json reply = list(user);
    EXPECT_EQ(subjects(reply), (std::vector<std::string>{"xcode", "firefox"}));
    EXPECT_EQ(reply["allows"][1]["browser"], true);
    EXPECT_EQ(reply["alwaysAfterTap"], Json::array());
    EXPECT_EQ(reply["alwaysSkipped"], false);

    // A second account checks that the list is kept per user for both reading and removing.
    const auto other = client.signIn("other@example.com");
    EXPECT_TRUE(subjects(list(other)).empty()) << "another user's list is never seen";
    EXPECT_EQ(client.brain(other, "remove_always_allow", Json{{"subject", "xcode"}}).status, 200);
    EXPECT_EQ(subjects(list(user)).size(), 2u) << "nor removed";

    // The allow list also reaches `refresh_context` under "allow", in the same order as the list.
    const auto allowOf = [&] { return DevServerClient::json(client.brain(user, "refresh_context"))["allow"]; };
    EXPECT_EQ(allowOf(), (Json{"xcode", "firefox"})) << "kept open on every commitment";

    // The upper-case "XCODE" removes the stored "xcode", so removal matches subjects the same way
    // adding normalises them.
    const auto removed = client.brain(user, "remove_always_allow", Json{{"subject", "XCODE"}});
    EXPECT_EQ(DevServerClient::json(removed), (Json{{"ok", true}}));
    EXPECT_EQ(subjects(list(user)), (std::vector<std::string>{"firefox"}));
    EXPECT_EQ(allowOf(), (Json{"firefox"})) << "a removal drops out with the next context";
    EXPECT_EQ(client.brain(user, "remove_always_allow", Json{{"subject", ""}}).status, 200) << "removing what is not there is fine";
}

TEST_F(AlwaysAllowActionsTest, RefusalsNameTheirReasonAndDeclinesAreKept)
{
    struct Case {
        std::string subject;
        const char* reason;
    };
    // Both a blank subject and a 121-character one are refused with reason "empty". Domains and
    // URLs are refused as "site" whatever their scheme, "www" prefix, path or letter case.
    for (const Case& c : {Case{"   ", "empty"}, Case{std::string(121, 'a'), "empty"}, Case{"docs.example.com", "site"}, Case{"Netflix", "distractor"},
             Case{"youtube.com", "site"}, Case{"https://www.YouTube.com/watch", "site"}}) {
        const auto refused = add(user, c.subject, true);
        EXPECT_EQ(refused.status, 422) << c.subject;
        EXPECT_EQ(DevServerClient::json(refused)["error"], "always_refused");
        EXPECT_EQ(DevServerClient::json(refused)["reason"], c.reason) << c.subject;
    }
    EXPECT_EQ(add(user, "Slack", true).status, 200) << "work chat stays allowable";
    // With allowed=false, even a subject that would be refused when allowed is accepted as a
    // decline.
    EXPECT_EQ(add(user, "Netflix", false).status, 200) << "a decline is never refused for its subject";
    EXPECT_EQ(add(user, "docs.example.com", false).status, 200);
    EXPECT_EQ(subjects(list(user)), (std::vector<std::string>{"slack"})) << "declines are not on the list";
    EXPECT_EQ(list(user)["alwaysSkipped"], false);
    // This is the third decline (after Netflix and docs.example.com), and it turns `alwaysSkipped`
    // on.
    add(user, "Mail", false);
    EXPECT_EQ(list(user)["alwaysSkipped"], true) << "three declines in a week";
    // Eight days puts the three declines outside the one-week count. The old access token expires
    // along the way, so the test signs in again.
    server.advanceClock(std::chrono::hours(24 * 8));
    user = client.signIn("al@example.com"); // the old token has run out
    EXPECT_EQ(list(user)["alwaysSkipped"], false);
    // Without "allowed" the request is malformed and gets 400, not a refusal.
    EXPECT_EQ(client.brain(user, "add_always_allow", Json{{"subject", "Xcode"}}).status, 400);
}

TEST_F(AlwaysAllowActionsTest, ApplicationsAnsweredForWorkOnTwoDaysBecomeCandidates)
{
    // Truncates `now` to the clock's own duration so that `now - ago` formats with `ISO::fmt`.
    const auto now = std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::system_clock::now());
    const auto episode = [&](const std::string& app, std::chrono::hours ago, const char* resolution) {
        const auto response = client.post(user, "/rest/v1/drift_events",
            Json{{"app_name", app}, {"started_at", ISO::fmt(now - ago)}, {"resolution", resolution}, {"device", "mac"}});
        ASSERT_LT(response.status, 300) << response.body;
    };
    // Expected outcome: Figma qualifies on two separate days, one answered for_work and one
    // intentional. Notion's two answers fall on the same day. Steam's "returned" answer does not
    // count. Firefox is a browser. Zed was declined. Old's first answer is 20 days back.
    episode("Figma", 50h, "for_work");
    episode("Figma", 2h, "intentional");
    episode("Notion", 2h, "for_work");
    episode("Notion", 2h, "for_work"); // the same day
    episode("Steam", 50h, "returned");
    episode("Steam", 2h, "for_work");
    episode("Firefox", 50h, "for_work");
    episode("Firefox", 2h, "for_work"); // a browser
    episode("Zed", 50h, "for_work");
    episode("Zed", 2h, "for_work");
    episode("Old", 24h * 20, "for_work");
    episode("Old", 2h, "for_work");
    add(user, "Zed", false); // declined
    EXPECT_EQ(list(user)["alwaysCandidates"], (Json{"figma"}));
}

} // namespace
