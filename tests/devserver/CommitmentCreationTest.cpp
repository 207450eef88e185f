/*
 * Exercises the "create_commitment" and "record_shaping" brain actions on a live dev server, then
 * reads the effects back over REST, a realtime socket or the SQLite file. The fixture's call
 * helper posts an action and checks the expected status. commitments lists the caller's rows
 * oldest first, so positions line up with the ids a creation returns. Tests cover how proposal
 * fields become row data, which bodies are refused with nothing written, the per-day cap, linking
 * dump items to new commitments, and storing shaping records for their owner.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "RealtimeTestClient.h"
#include "StoredRows.h"
#include "functions/CommitmentCreation.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// The owner, day and outcome of every stored shaping record, read from the
// server's file (the table is not reachable over the wire).
std::vector<std::string> storedShapingRecords(const std::filesystem::path& file)
{
    // Joins owner, day and outcome into one string per row, oldest first. json_extract reads the
    // outcome out of the stored JSON payload.
    return storedRows(file,
        "SELECT user_id || ' ' || day_key || ' ' || json_extract(payload, '$.outcome') FROM shaping_records ORDER BY created_at");
}

class CommitmentCreationTest : public ::testing::Test {
protected:
    void SetUp() override { user = client.signIn("cr@example.com"); }

    // Fills the four fields a proposal needs, then overlays extra key by key, so a test can
    // replace or null out any one of them.
    static Json proposal(const std::string& title, Json extra = Json::object())
    {
        Json p{{"title", title}, {"outcomeStatement", title + " for real"}, {"definitionOfDone", "Done"}, {"minimumProgress", "Some"}};
        for (const auto& [key, value] : extra.items()) p[key] = value;
        return p;
    }
    // Returns the parsed body even when the status does not match, after recording the mismatch.
    Json call(const DevServerClient::User& who, const std::string& action, const Json& extra, int status)
    {
        const auto response = client.brain(who, action, extra);
        EXPECT_EQ(response.status, status) << action << ": " << response.body;
        return DevServerClient::json(response);
    }
    Json commitments(const DevServerClient::User& who)
    {
        // Ordering by created_at ascending lets rows[i] be compared with reply["ids"][i].
        return DevServerClient::json(client.get(who, "/rest/v1/commitments?select=id,status,priority,data&order=created_at.asc"));
    }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
};

} // namespace

TEST_F(CommitmentCreationTest, CreatesOneRowPerProposalInOrder)
{
    // The first proposal carries edge values: 500.7 minutes, a one-digit hour, a blank firstAction
    // and an unknown key x. The second nulls plannedMinutes and sets list fields. A witness name
    // is also sent.
    const Json reply = call(user, "create_commitment",
        Json{{"plan", {proposal("One", {{"plannedMinutes", 500.7}, {"plannedAt", "9:05"}, {"firstAction", " "}, {"awaited", true}, {"x", 1}}),
                          proposal("Two", {{"plannedMinutes", nullptr}, {"expectedApps", {"Code"}}, {"editedFields", {{"title", "Old"}}}})}},
            {"witnessName", "Ana"}, {"sourceText", "my week"}, {"shapedBy", "coach"}},
        200);
    ASSERT_EQ(reply["ids"].size(), 2u);
    const Json rows = commitments(user);
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rows[i]["id"], reply["ids"][i]);
        const Json& data = rows[i]["data"];
        EXPECT_EQ(rows[i]["status"], "scheduled");
        EXPECT_EQ(rows[i]["priority"], "primary");
        // Every row gets today's date and its position as planOrder. Because a witness name was
        // given, each is also at the contract level, with a contract object holding that name.
        EXPECT_EQ(data["plannedDate"], DevServerClient::today());
        EXPECT_EQ(data["planOrder"], i);
        EXPECT_EQ(data["accountabilityLevel"], "contract");
        EXPECT_EQ(data["contract"], Json({{"witnessName", "Ana"}, {"requireEvidence", false}, {"consequenceType", "none"}}));
        EXPECT_EQ(data["sourceText"], "my week");
    }
    const Json& first = rows[0]["data"];
    // 500.7 comes back as 240 and "9:05" as "09:05". The blank firstAction is dropped, the unknown
    // key x is kept, and the absent expectedApps becomes an empty list.
    EXPECT_EQ(first["plannedMinutes"], 240);
    EXPECT_EQ(first["plannedAt"], "09:05");
    EXPECT_FALSE(first.contains("firstAction"));
    EXPECT_EQ(first["awaited"], true);
    EXPECT_EQ(first["x"], 1);
    EXPECT_EQ(first["expectedApps"], Json::array());
    const Json& second = rows[1]["data"];
    // A null plannedMinutes leaves the key out entirely.
    EXPECT_FALSE(second.contains("plannedMinutes"));
    EXPECT_EQ(second["expectedApps"], Json({"Code"}));
    EXPECT_EQ(second["editedFields"], Json({{"title", "Old"}}));

    // Without a witness: guard, no contract; a missing title comes from the outcome.
    const Json one = call(user, "create_commitment", Json{{"proposal", {{"outcomeStatement", std::string(80, 'o')}, {"definitionOfDone", "D"}, {"minimumProgress", "M"}}}}, 200);
    const Json third = commitments(user)[2]["data"];
    // The 80-character outcome, sent with no title, yields a 70-character title.
    EXPECT_EQ(third["title"], std::string(70, 'o'));
    EXPECT_EQ(third["accountabilityLevel"], "guard");
    EXPECT_FALSE(third.contains("contract"));
}

TEST_F(CommitmentCreationTest, BadProposalsAndAFullDayCreateNothing)
{
    // Each body fails for its own reason: a blank definitionOfDone in one plan entry, null
    // minimumProgress, non-numeric minutes, a non-string list entry, lists one longer than
    // kMaxListItems, a plan of only one, both proposal and plan, and an empty body.
    const Json bad[] = {
        Json{{"plan", {proposal("C"), proposal("D", {{"definitionOfDone", " "}})}}},
        Json{{"proposal", proposal("C", {{"minimumProgress", nullptr}})}},
        Json{{"proposal", proposal("C", {{"plannedMinutes", "thirty"}})}},
        Json{{"proposal", proposal("C", {{"expectedWebsites", {1}}})}},
        Json{{"proposal", proposal("C", {{"expectedApps", Json(std::vector<std::string>(CommitmentCreation::kMaxListItems + 1, "Figma"))}})}},
        Json{{"proposal", proposal("C", {{"knownDistractions", Json(std::vector<std::string>(CommitmentCreation::kMaxListItems + 1, "x"))}})}},
        Json{{"plan", {proposal("C")}}},
        Json{{"proposal", proposal("C")}, {"plan", {proposal("D"), proposal("E")}}},
        Json::object(),
    };
    for (const auto& extra : bad) call(user, "create_commitment", extra, 400);
    // The first case pairs a valid "C" with a bad "D", and no row remains, so one bad entry
    // refuses the whole plan.
    EXPECT_TRUE(commitments(user).empty());

    // A list of exactly kMaxListItems entries is accepted.
    call(user, "create_commitment",
        Json{{"plan", {proposal("A", {{"expectedWebsites", Json(std::vector<std::string>(CommitmentCreation::kMaxListItems, "a.example"))}}), proposal("B")}}}, 200);
    // Two already made plus two more is refused whole with 409, but a single third one is
    // accepted, and a fourth is refused again.
    const Json refused = call(user, "create_commitment", Json{{"plan", {proposal("C"), proposal("D")}}}, 409);
    EXPECT_EQ(refused["error"], "cap_reached");
    EXPECT_EQ(commitments(user).size(), 2u);
    call(user, "create_commitment", Json{{"proposal", proposal("C")}}, 200);
    EXPECT_EQ(call(user, "create_commitment", Json{{"proposal", proposal("D")}}, 409)["error"], "cap_reached");
}

TEST_F(CommitmentCreationTest, NamedDumpItemsAreMarkedAndTheDumpComesBack)
{
    const Json items = {{{"id", "i1"}, {"text", "Write"}, {"picked", false}}, {{"id", "i2"}, {"text", "Call"}, {"picked", false}}, {{"id", "i3"}, {"text", "Read"}}};
    // Seeds today's dump through the admin route. Its third item has no picked field.
    client.seed(user, "day_dumps", Json::array({Json{{"id", "d1"}, {"day_key", DevServerClient::today()}, {"record", {{"say", "ok"}, {"items", items}}}, {"updated_at", "2026-03-03T10:00:00.000Z"}}}));
    RealtimeTestClient socket(server.realtimeUrl());
    ASSERT_TRUE(socket.waitOpen());
    // The socket joins the user's change channel before the creation, so the events it triggers
    // can be seen.
    ASSERT_TRUE(socket.join("realtime:zelkor:" + user.id + ":commitments-day_dumps-remote_actions-sessions", user.accessToken, user.id));

    // itemIds pair with plan entries by position: i1 goes with the first new id, and i3 with the
    // second.
    const Json reply = call(user, "create_commitment", Json{{"plan", {proposal("Write"), proposal("Read")}}, {"itemIds", {"i1", "i3"}}}, 200);
    const Json marked = reply["dump"]["record"]["items"];
    EXPECT_EQ(marked[0]["commitmentId"], reply["ids"][0]);
    EXPECT_EQ(marked[0]["picked"], true);
    EXPECT_FALSE(marked[1].contains("commitmentId"));
    EXPECT_EQ(marked[2]["commitmentId"], reply["ids"][1]);
    // One slot is left after the two new commitments.
    EXPECT_EQ(reply["dump"]["slots"], 1);

    // Returns a predicate that matches a postgres_changes frame for one table and change type.
    auto changed = [](const std::string& table, const std::string& type) {
        return [=](const Json& frame) {
            return frame.value("event", "") == "postgres_changes" && frame["payload"]["data"].value("table", "") == table
                && frame["payload"]["data"].value("type", "") == type;
        };
    };
    EXPECT_TRUE(socket.waitFor(changed("commitments", "INSERT")));
    EXPECT_TRUE(socket.waitFor(changed("day_dumps", "UPDATE")));

    // An item that is not in the caller's dump of today refuses the whole creation.
    call(user, "create_commitment", Json{{"proposal", proposal("X")}, {"itemIds", {"nope"}}}, 404);
    EXPECT_EQ(commitments(user).size(), 2u);
}

TEST_F(CommitmentCreationTest, ShapingRecordsAreKeptForTheirOwner)
{
    const Json record = {{"sourceText", "plan my week"}, {"turns", {{{"role", "user"}, {"text", "plan"}}, {{"role", "coach"}, {"text", "ok"}}}},
        {"optionsOffered", Json::array()}, {"answeredByChip", Json::array()}, {"outcome", "added"}, {"commitmentIds", {"c1"}}, {"dayKey", DevServerClient::today()}};
    EXPECT_EQ(call(user, "record_shaping", record, 200), Json({{"ok", true}}));
    // One stored row for the caller, keyed by today's day and carrying the "added" outcome.
    EXPECT_EQ(storedShapingRecords(server.dataDir() / "zelkor-devserver.sqlite3"),
        (std::vector<std::string>{user.id + " " + DevServerClient::today() + " added"}));
    // An unknown role, an unknown outcome and a numeric sourceText are each refused with 400.
    for (const Json& bad : {Json{{"turns", {{{"role", "robot"}, {"text", "x"}}}}}, Json{{"outcome", "won"}}, Json{{"sourceText", 3}}})
        call(user, "record_shaping", bad, 400);
}

// The program binds each new commitment to its proposal by position.
TEST_F(CommitmentCreationTest, IdsComeBackInProposalOrder)
{
    const Json reply = call(user, "create_commitment", Json{{"plan", {proposal("First"), proposal("Second"), proposal("Third")}}}, 200);
    ASSERT_EQ(reply["ids"].size(), 3u);
    std::map<std::string, std::string> titles;
    // Titles are looked up by id, so this check holds whatever order the rows come back in.
    for (const auto& row : commitments(user)) titles[row["id"].get<std::string>()] = row["data"].value("title", "");
    EXPECT_EQ(titles[reply["ids"][0]], "First");
    EXPECT_EQ(titles[reply["ids"][1]], "Second");
    EXPECT_EQ(titles[reply["ids"][2]], "Third");
}
