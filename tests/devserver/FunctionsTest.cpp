/*
 * Runs the backend's functions end to end through the blocking client, with a fresh server and one
 * signed-in user per test. It covers the brain action dispatcher, qel-ai proposals and their event
 * stream, witness links, device pairing codes with their normalisation and rate limit, and account
 * deletion, which is checked directly in the SQLite file. Tests that depend on time move the
 * server's clock instead of waiting.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"

#include "functions/DeviceLinks.h"
#include "onboarding/flow/FirstRunInput.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace std::chrono_literals;

namespace {

// The frames of an event stream: "data: <json>" lines, each ended by a blank line.
std::vector<Json> framesOf(const std::string& body)
{
    std::vector<Json> frames;
    size_t start = 0;
    // Each frame runs up to the next blank line. The text after "data: " is parsed without
    // throwing, and start moves past the two newlines.
    for (size_t end = body.find("\n\n"); end != std::string::npos; end = body.find("\n\n", start)) {
        const std::string frame = body.substr(start, end - start);
        EXPECT_EQ(frame.rfind("data: ", 0), 0u) << frame;
        frames.push_back(Json::parse(frame.substr(6), nullptr, false));
        start = end + 2;
    }
    // If anything is left after the last blank line, a frame was never terminated.
    EXPECT_EQ(start, body.size()) << "nothing after the last frame";
    return frames;
}

class FunctionsTest : public ::testing::Test {
protected:
    // The fixture builds a new server and client for every test, so each test signs in on an empty
    // backend.
    void SetUp() override { user = client.signIn("ka@example.com"); }

    // Redemption sends the publishable key as the bearer, as a device with no session of its own
    // would.
    HttpResponse redeem(const Json& body) { return client.send("POST", "/functions/v1/device-link", body.dump(), server.publishableKey()); }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
};

} // namespace

TEST_F(FunctionsTest, BrainAnswersActionsThatDoNotStreamPlainlyAndNamesUnknownActions)
{
    // refresh_context, even when asked for as a stream, comes back as plain JSON.
    const auto streamed = client.brain(user, "refresh_context", Json::object(), true);
    ASSERT_EQ(streamed.status, 200);
    EXPECT_EQ(streamed.header("Content-Type").value_or("").rfind("application/json", 0), 0u) << "only assistant_turn and shape_turn stream";
    EXPECT_TRUE(DevServerClient::json(streamed).contains("restrict"));

    const auto unknown = client.brain(user, "next_move");
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(DevServerClient::json(unknown)["action"], "next_move");
    EXPECT_NE(unknown.body.find("next_move"), std::string::npos);
    // Bad input is refused with 400: an offset of 900 minutes here, and an array body instead of
    // an object next. An unknown function name gives 404.
    EXPECT_EQ(client.brain(user, "refresh_context", Json{{"tzOffsetMinutes", 900}}).status, 400);
    EXPECT_EQ(client.function(user, "brain", Json::array()).status, 400);
    EXPECT_EQ(client.function(user, "no-such-function", Json::object()).status, 404);
}

TEST_F(FunctionsTest, QelAiProposesAMovePerCategoryAndStreamsTheRecovery)
{
    // Each recovery category maps to a proposal kind: too_large and other give a move, depleted
    // and interruption give a pause.
    for (const auto& [category, kind] : std::vector<std::pair<const char*, const char*>>{{"too_large", "move"}, {"depleted", "pause"}, {"interruption", "pause"}, {"other", "move"}}) {
        const auto response = client.function(user, "qel-ai", Json{{"mode", "recovery"}, {"snapshot", {{"outcome", "Report drafted"}, {"category", category}, {"mode", "guard"}}}});
        ASSERT_EQ(response.status, 200);
        const Json proposal = DevServerClient::json(response)["proposal"];
        EXPECT_FALSE(proposal["nextAction"].get<std::string>().empty()) << category;
        EXPECT_LE(proposal["nextAction"].get<std::string>().size(), 200u);
        EXPECT_EQ(proposal["kind"], kind) << category;
    }
    // In next_move mode the proposal builds on the completed moves, so the earlier move's name
    // appears in the next action.
    const auto next = client.function(user, "qel-ai", Json{{"mode", "next_move"}, {"snapshot", {{"outcome", "Report drafted"}, {"mode", "guard"}, {"completedMoves", {"Outline"}}}}});
    EXPECT_NE(DevServerClient::json(next)["proposal"]["nextAction"].get<std::string>().find("Outline"), std::string::npos);

    const auto streamed = client.function(user, "qel-ai", Json{{"mode", "recovery"}, {"stream", true}, {"snapshot", {{"outcome", "x"}, {"category", "avoiding"}, {"mode", "guard"}}}},
        {{"Accept", "text/event-stream"}});
    const auto frames = framesOf(streamed.body);
    ASSERT_GE(frames.size(), 2u);
    // Each text frame's "v" must extend the one before it. The final frame is "done", and its
    // proposal repeats the last text frame.
    for (size_t i = 1; i + 1 < frames.size(); ++i) {
        const std::string before = frames[i - 1]["v"], now = frames[i]["v"];
        EXPECT_EQ(now.rfind(before, 0), 0u) << "each say frame holds the whole text so far";
    }
    EXPECT_EQ(frames.back()["t"], "done");
    EXPECT_EQ(frames.back()["proposal"]["nextAction"], frames[frames.size() - 2]["v"]);
    // A mode other than recovery or next_move, here coach, is refused.
    EXPECT_EQ(client.function(user, "qel-ai", Json{{"mode", "coach"}, {"snapshot", Json::object()}}).status, 400);
}

TEST_F(FunctionsTest, WitnessLinksAreTheOwnersToListAndRevoke)
{
    // The name is trimmed of blanks; a name made only of blanks is refused at the end of the test.
    const auto created = client.function(user, "witness", Json{{"action", "create"}, {"name", " Ana "}});
    ASSERT_EQ(created.status, 200);
    const Json link = DevServerClient::json(created)["link"];
    EXPECT_EQ(link["name"], "Ana");
    EXPECT_GE(link["token"].get<std::string>().size(), 22u) << "at least 128 bits";
    EXPECT_EQ(DevServerClient::json(client.function(user, "witness", Json{{"action", "list"}}))["links"], Json::array({link}));

    const auto other = client.signIn("kb@example.com");
    // A different user gets 404 on revoke and sees an empty list, so a link is visible only to its
    // owner.
    EXPECT_EQ(client.function(other, "witness", Json{{"action", "revoke"}, {"id", link["id"]}}).status, 404);
    EXPECT_EQ(DevServerClient::json(client.function(other, "witness", Json{{"action", "list"}}))["links"], Json::array());
    const auto revoked = client.function(user, "witness", Json{{"action", "revoke"}, {"id", link["id"]}});
    EXPECT_EQ(revoked.status, 200);
    EXPECT_EQ(DevServerClient::json(revoked)["ok"], true);
    // Revoking is repeatable for the owner and never turns into an error.
    EXPECT_EQ(client.function(user, "witness", Json{{"action", "revoke"}, {"id", link["id"]}}).status, 200) << "again: still 200";
    EXPECT_EQ(DevServerClient::json(client.function(user, "witness", Json{{"action", "list"}}))["links"], Json::array());
    EXPECT_EQ(client.function(user, "witness", Json{{"action", "create"}, {"name", "  "}}).status, 400);
}

TEST_F(FunctionsTest, PairingCodesSignInOnceAndAreMarkedConsumed)
{
    const auto created = client.function(user, "device-link", Json{{"action", "create"}});
    ASSERT_EQ(created.status, 200);
    const Json code = DevServerClient::json(created);
    const std::string text = code["code"];
    // Six characters with none of I, O, 0 or 1. The expiry must be above 10^12 to be in
    // milliseconds, while the session's expiry below 10^11 marks seconds.
    ASSERT_EQ(text.size(), 6u);
    EXPECT_EQ(text.find_first_of("IO01"), std::string::npos);
    EXPECT_GT(code["expiresAt"].get<long long>(), 1'000'000'000'000LL) << "milliseconds";
    // A REST read of the code's consumed_at, which is null until the code is redeemed.
    const std::string consumed = "/rest/v1/device_links?select=consumed_at&id=eq." + code["id"].get<std::string>() + "&limit=1";
    EXPECT_EQ(DevServerClient::json(client.get(user, consumed)), Json::parse(R"([{"consumed_at":null}])"));

    // The phone shows "ABC-DEF"; any case and separators are accepted.
    std::string typed = text.substr(0, 3) + "-" + text.substr(3);
    // The typed form is lowercased with a hyphen inserted, so only normalisation lets it match.
    std::transform(typed.begin(), typed.end(), typed.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto redeemed = redeem(Json{{"action", "redeem"}, {"code", typed}});
    ASSERT_EQ(redeemed.status, 200) << redeemed.body;
    const Json session = DevServerClient::json(redeemed);
    EXPECT_EQ(session["userId"], user.id);
    EXPECT_EQ(session["email"], "ka@example.com");
    EXPECT_LT(session["expiresAt"].get<long long>(), 100'000'000'000LL) << "seconds";
    // The paired device gets its own tokens but acts as the same user, so it can read that user's
    // commitments.
    DevServerClient::User paired{user.id, user.email, session["accessToken"], session["refreshToken"]};
    EXPECT_EQ(client.get(paired, "/rest/v1/commitments?select=id").status, 200);
    EXPECT_TRUE(DevServerClient::json(client.get(user, consumed))[0]["consumed_at"].is_string());
    // A body with only a code counts as a redemption, as the later successful redemption without
    // an action shows. Reusing a consumed code gives 400.
    EXPECT_EQ(redeem(Json{{"code", text}}).status, 400) << "single use";

    // A newer code replaces the older one; a code expires after ten minutes.
    const std::string first = DevServerClient::json(client.function(user, "device-link", Json{{"action", "create"}}))["code"];
    const std::string second = DevServerClient::json(client.function(user, "device-link", Json{{"action", "create"}}))["code"];
    EXPECT_EQ(redeem(Json{{"code", first}}).status, 400);
    // Ten minutes and one second on the server clock puts the second code just past its lifetime.
    server.advanceClock(10min + 1s);
    EXPECT_EQ(redeem(Json{{"code", second}}).status, 400);

    // A bearer that is not a valid token gets 401, not 400.
    EXPECT_EQ(client.send("POST", "/functions/v1/device-link", R"({"action":"create"})", "expired-or-bad").status, 401) << "the client refreshes on 401";
}

// The backend reads a pairing code as the program sends it: upper case,
// then only Unicode letters and numbers.
TEST_F(FunctionsTest, PairingCodesAreNormalisedAsTheProgramDoes)
{
    struct Case {
        const char* typed;
        const char* normalized;
    };
    for (const Case& c : {
             Case{"abc-123", "ABC123"},
             Case{"ABC 12", "ABC12"},
             Case{"ABC-1234", "ABC1234"},
             Case{"\xC3\xA9" "bc123", "\xC3\x89" "BC123"},
             Case{"ABC\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", "ABC\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93"},
         }) {
        // The backend's normaliser must agree with the program's on every case, and both must give
        // the expected text.
        EXPECT_EQ(DeviceLinks::normalizedCode(c.typed), FirstRunInput::normalizedPair(c.typed)) << c.typed;
        EXPECT_EQ(DeviceLinks::normalizedCode(c.typed), c.normalized) << c.typed;
    }
    const std::string text = DevServerClient::json(client.function(user, "device-link", Json{{"action", "create"}}))["code"];
    // A typographic hyphen and a no-break space are dropped like any separator.
    const std::string typed = text.substr(0, 3) + "\xE2\x80\x90\xC2\xA0" + text.substr(3);
    EXPECT_EQ(redeem(Json{{"action", "redeem"}, {"code", typed}}).status, 200);
}

TEST_F(FunctionsTest, FailedRedemptionsAreLimitedPerAddress)
{
    // Five failed attempts from one address trigger the limit, so the sixth attempt gets 429 even
    // with a valid code. 61 seconds on the server clock lift it.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(redeem(Json{{"code", "ZZZZZZ"}}).status, 400);
    const std::string good = DevServerClient::json(client.function(user, "device-link", Json{{"action", "create"}}))["code"];
    EXPECT_EQ(redeem(Json{{"code", good}}).status, 429) << "even the right code waits";
    server.advanceClock(61s);
    EXPECT_EQ(redeem(Json{{"code", good}}).status, 200);
}

TEST_F(FunctionsTest, AccountDeletionRemovesEveryRowOfTheUserOnly)
{
    const auto other = client.signIn("kc@example.com");
    // Both users write rows through the program's own calls and a four-byte avatar upload, so the
    // deletion has rows to spare as well as rows to remove.
    for (const auto& who : {user, other}) {
        const std::string commitmentId = client.seedCommitment(who, Json::object())["id"];
        client.brain(who, "start_session", Json{{"commitmentId", commitmentId}, {"device", "mac"}});
        client.brain(who, "refresh_context");
        client.brain(who, "add_work_allow", Json{{"subject", "figma"}, {"workType", "design"}, {"allowed", true}});
        client.brain(who, "add_always_allow", Json{{"subject", "figma"}, {"allowed", true}});
        client.post(who, "/rest/v1/events", Json{{"user_id", who.id}, {"name", "first_run"}});
        client.function(who, "witness", Json{{"action", "create"}, {"name", "Ana"}});
        client.function(who, "device-link", Json{{"action", "create"}});
        client.seed(who, "memory", Json::array({Json{{"text", "likes mornings"}}}));
        client.send("POST", "/storage/v1/object/avatars/" + who.id + "/avatar.jpg", std::string("\xFF\xD8\xFF\xE0", 4), who.accessToken,
            {{"Content-Type", "image/jpeg"}, {"x-upsert", "true"}});
    }
    // deleteAccount must be exactly true; false is refused.
    EXPECT_EQ(client.function(user, "delete-account-data", Json{{"deleteAccount", false}}).status, 400);
    const auto deleted = client.function(user, "delete-account-data", Json{{"deleteAccount", true}});
    ASSERT_EQ(deleted.status, 200);
    EXPECT_EQ(DevServerClient::json(deleted)["ok"], true);

    // Every table of the file, whatever later steps add: no row names the user.
    sqlite3* db = nullptr;
    // Opens the server's database file read-only, without going through the API.
    ASSERT_EQ(sqlite3_open_v2((server.dataDir() / "zelkor-devserver.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &tables, nullptr);
    int otherRows = 0;
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
        // Three candidate columns are tried for each table. A statement that fails to prepare
        // means the column does not exist, and it is skipped.
        for (const char* column : {"user_id", "owner", "id"}) {
            sqlite3_stmt* count = nullptr;
            const std::string sql = "SELECT count(*) FROM \"" + table + "\" WHERE \"" + column + "\" = ?";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &count, nullptr) != SQLITE_OK) continue; // no such column
            // One statement serves both ids: bind, step, read the count, then reset before the
            // next bind. The user's count must be zero, and the other user's counts are summed.
            for (const auto& [id, isOther] : {std::pair{user.id, false}, std::pair{other.id, true}}) {
                sqlite3_bind_text(count, 1, id.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_step(count);
                if (isOther) otherRows += sqlite3_column_int(count, 0);
                else EXPECT_EQ(sqlite3_column_int(count, 0), 0) << table << "." << column;
                sqlite3_reset(count);
            }
            sqlite3_finalize(count);
        }
    }
    sqlite3_finalize(tables);
    sqlite3_close(db);
    // More than ten rows must remain for the other user.
    EXPECT_GT(otherRows, 10) << "the other user's data stays";

    // Afterwards the access token is refused with 401, the refresh token with 400, and a second
    // deletion request with 401.
    EXPECT_EQ(client.get(user, "/rest/v1/commitments?select=id").status, 401);
    const auto refresh = client.send("POST", "/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", user.refreshToken}}.dump(), server.publishableKey());
    EXPECT_EQ(refresh.status, 400);
    EXPECT_EQ(client.function(user, "delete-account-data", Json{{"deleteAccount", true}}).status, 401) << "a repeated deletion";
}
