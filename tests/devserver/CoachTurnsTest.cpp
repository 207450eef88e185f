/*
 * Drives the dev server's "assistant_turn" brain action end to end and checks what the coach
 * answers for each kind of typed turn: proposals, clarifying asks, commands carried as intents or
 * dropped with a reason, streamed frames, per-user turn ids, reported command results and dump
 * lists. SetUp signs in the main user, and each test sends bodies built by turnOf through the
 * fixture's turn helper before inspecting the parsed JSON reply. Some tests go past the wire: they
 * call CoachTurns::framesFor directly, or read the server's SQLite file with storedRows.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "StoredRows.h"
#include "functions/CoachTurns.h"

#include <gtest/gtest.h>

namespace {

// The verbs a turn declares the client able to run. A command whose verb is not listed in
// coachVerbs is dropped as "not_declared", as the resume case below shows.
const Json kAllVerbs = Json::array({"start_session", "pause", "resume", "finish", "stuck", "extend", "move_done", "next_move"});

// Builds a one-message body: a single user turn with the given text, in "free" scope, with the
// full verb list by default. Passing withVerbs false sends no coachVerbs key at all.
Json turnOf(const std::string& text, bool withVerbs = true)
{
    Json body{{"turns", Json::array({{{"role", "user"}, {"text", text}}})}, {"scope", "free"}};
    if (withVerbs) body["coachVerbs"] = kAllVerbs;
    return body;
}

class CoachTurnsTest : public ::testing::Test {
protected:
    // The harness and client are fixture members, so each test gets its own server, and the main
    // user is signed in before any turn is sent.
    void SetUp() override { user = client.signIn("coach@example.com"); }

    // A non-200 answer is recorded as a failure with the body printed. The parsed reply is still
    // returned, so the test goes on and reports its own mismatches.
    Json turn(const DevServerClient::User& who, const Json& body)
    {
        const auto response = client.brain(who, "assistant_turn", body);
        EXPECT_EQ(response.status, 200) << response.body;
        return DevServerClient::json(response);
    }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
};

TEST_F(CoachTurnsTest, RulesAnswerAndNameThemselves)
{
    const auto proposal = turn(user, turnOf("Write the quarterly report draft"));
    ASSERT_TRUE(proposal.contains("proposal"));
    EXPECT_EQ(proposal["proposal"]["title"], "Write the quarterly report draft");
    // rfind with a start position of 0 acts as a prefix test: it returns 0 only when the say
    // begins with "Proposal rule".
    EXPECT_EQ(proposal["say"].get<std::string>().rfind("Proposal rule", 0), 0u);

    // Two words are too vague to propose from, so the coach asks for the result and offers four
    // options instead.
    const auto ask = turn(user, turnOf("the report"));
    EXPECT_EQ(ask["ask"], "What result do you want from this?");
    EXPECT_EQ(ask["options"].size(), 4u);

    // "pause" is a declared verb, but no session is open, so it is dropped as not_open rather than
    // carried.
    const auto notOpen = turn(user, turnOf("pause lunch"));
    EXPECT_EQ(notOpen["dropped"], (Json::array({{{"type", "pause"}, {"reason", "not_open"}}})));
    const auto notDeclared = turn(user, turnOf("resume", false));
    EXPECT_EQ(notDeclared["dropped"], (Json::array({{{"type", "resume"}, {"reason", "not_declared"}}})));

    // Turn ids keep rising for the same user, and turns that only dropped commands still take an
    // id.
    EXPECT_GT(notDeclared["turnId"].get<std::int64_t>(), notOpen["turnId"].get<std::int64_t>());
    EXPECT_GT(notOpen["turnId"].get<std::int64_t>(), proposal["turnId"].get<std::int64_t>());
}

TEST_F(CoachTurnsTest, TurnIdsArePerUserAndCoachOffSaysNothing)
{
    turn(user, turnOf("one two"));
    turn(user, turnOf("one two"));
    const auto other = client.signIn("other@example.com");
    // The first user's two turns do not advance the second user's counter, so the other user's
    // first turn is id 1.
    EXPECT_EQ(turn(other, turnOf("one two"))["turnId"], 1);

    ASSERT_EQ(client.brain(other, "set_prefs", Json{{"aiEnabled", false}}).status, 200);
    // With aiEnabled off, the reply is exactly these two keys, even for text that otherwise yields
    // a proposal. It carries no turnId and no proposal.
    EXPECT_EQ(turn(other, turnOf("Write the quarterly report draft")), (Json{{"source", "coach_off"}, {"say", ""}}));
}

TEST_F(CoachTurnsTest, StreamedTurnGrowsItsWordsBeforeDone)
{
    const auto response = client.brain(user, "assistant_turn", turnOf("the report"), true);
    ASSERT_EQ(response.status, 200);
    std::vector<Json> frames;
    size_t start = 0;
    // Splits the event stream at each blank line. Every frame is taken to begin with the six
    // characters "data: ", which substr skips. For example, "data: {...}\n\n" parses from start +
    // 6 up to the separator.
    for (size_t end = response.body.find("\n\n"); end != std::string::npos; end = response.body.find("\n\n", start)) {
        frames.push_back(Json::parse(response.body.substr(start + 6, end - start - 6)));
        start = end + 2;
    }
    // At least three frames: a thinking frame, one or more say frames, and the done frame.
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames.front()["t"], "thinking");
    EXPECT_EQ(frames[1]["t"], "say");
    EXPECT_EQ(frames.back()["t"], "done");
    EXPECT_EQ(frames.back()["ask"], "What result do you want from this?");
    // The last say frame holds the whole text, the same as the say repeated in the done frame.
    EXPECT_EQ(frames[frames.size() - 2]["v"], frames.back()["say"]);
}

TEST_F(CoachTurnsTest, ATurnCarriesAtMostItsShareOfCommandsAndFramesStayFew)
{
    // chained(3) gives "pause then pause then pause", which is three commands joined by "then".
    const auto chained = [](std::size_t count) {
        std::string text = "pause";
        for (std::size_t i = 1; i < count; ++i) text += " then pause";
        return text;
    };
    // No session is open, so every one of the kMaxCommands pauses comes back dropped, and the
    // dropped count equals the limit.
    EXPECT_EQ(turn(user, turnOf(chained(CoachTurns::kMaxCommands)))["dropped"].size(), CoachTurns::kMaxCommands) << "the most a turn carries";

    // Thousands of chained commands (64 KB) are one refusal, answered at once.
    const auto flood = turn(user, turnOf(chained(6000)));
    // The flood is refused before any command is resolved. Neither intents nor dropped appear;
    // only a say quoting the limit is returned.
    EXPECT_FALSE(flood.contains("intents"));
    EXPECT_FALSE(flood.contains("dropped"));
    EXPECT_NE(flood["say"].get<std::string>().find("at most " + std::to_string(CoachTurns::kMaxCommands) + " commands"), std::string::npos);
    // A plain REST read right after the flood still gets 200, so the refusal did not hold up the
    // server.
    EXPECT_EQ(client.get(user, "/rest/v1/commitments?select=id").status, 200) << "the server answers others";

    // A long say grows in a few frames, each the say so far, the last all of it.
    std::string say = "word";
    // Builds a say of 10,001 words: "word" followed by "word0" through "word9999".
    for (int i = 0; i < 10'000; ++i) say += " word" + std::to_string(i);
    const auto frames = CoachTurns::framesFor(say);
    // The + 1 allows for frame 0, which the loop below skips; the say frames themselves number at
    // most kMaxSayFrames.
    ASSERT_LE(frames.size(), CoachTurns::kMaxSayFrames + 1);
    EXPECT_EQ(frames.back()["v"], say);
    std::size_t shown = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const std::string v = frames[i]["v"];
        // Each frame must be a prefix of the say, and each must be strictly longer than the frame
        // before it.
        EXPECT_EQ(say.rfind(v, 0), 0u) << "frame " << i << " is not the say so far";
        EXPECT_GT(v.size(), shown);
        shown = v.size();
    }
    // "two words" gives frame 0 plus one frame per word, for three in all.
    EXPECT_EQ(CoachTurns::framesFor("two words").size(), 3u) << "a short say still grows word by word";
}

TEST_F(CoachTurnsTest, ResultsAreKeptOncePerTurnAndTypeForTheTurnsOwner)
{
    const auto turnId = turn(user, turnOf("one two"))["turnId"];
    const auto report = [&](const DevServerClient::User& who, const Json& id, Json results) {
        return client.brain(who, "coach_results", Json{{"turnId", id}, {"results", std::move(results)}}).status;
    };
    // The first report mixes two complete results, one with no ok field and one that is not an
    // object. Only the two complete ones are stored, as the query at the end shows.
    EXPECT_EQ(report(user, turnId, Json::array({{{"type", "set_length"}, {"ok", true}}, {{"type", "set_aside"}, {"ok", false}, {"error", "Locked."}},
                                        {{"type", "pause"}}, "junk"})),
        200);
    // A second report of the same type does not replace the first.
    EXPECT_EQ(report(user, turnId, Json::array({{{"type", "set_length"}, {"ok", false}, {"error", "late"}}})), 200);
    const auto other = client.signIn("other-results@example.com");
    // Both reports get 200 yet store nothing: one is for another user's turn, and one is for an id
    // never issued.
    EXPECT_EQ(report(other, turnId, Json::array({{{"type", "mark_done"}, {"ok", true}}})), 200); // not their turn
    EXPECT_EQ(report(user, 999, Json::array({{{"type", "mark_done"}, {"ok", true}}})), 200);     // never issued

    // Rows are ordered by type, so set_aside comes before set_length. ok is stored as 0 or 1, and
    // a missing error reads "-". set_length keeps ok 1 from the first report, not the later "late"
    // error.
    EXPECT_EQ(storedRows(server.dataDir() / "zelkor-devserver.sqlite3",
                  "SELECT turn_id || ' ' || type || ' ' || ok || ' ' || coalesce(error, '-') FROM coach_results ORDER BY type"),
        (std::vector<std::string>{turnId.dump() + " set_aside 0 Locked.", turnId.dump() + " set_length 1 -"}));
}

TEST_F(CoachTurnsTest, CommandsJoinedByThenNameCommitmentsByTheirPlaceToday)
{
    const auto proposal = [](const std::string& title) {
        return Json{{"title", title}, {"outcomeStatement", title}, {"definitionOfDone", "Done"}, {"minimumProgress", "Some"}};
    };
    const auto made = client.brain(user, "create_commitment", Json{{"plan", {proposal("One"), proposal("Two")}}});
    ASSERT_EQ(made.status, 200) << made.body;
    const auto ids = DevServerClient::json(made)["ids"];
    ASSERT_EQ(ids.size(), 2u);

    // "then" splits the text into four commands, and the numbers name places in today's list: 2 is
    // ids[1], 1 is ids[0] with 45 minutes. "pause" is dropped as not_open, and place 9 does not
    // exist, so it is not_found.
    Json body = turnOf("aside 2 then length 1 45 then pause then delete 9");
    body["coachVerbs"] = Json::array({"set_aside", "set_length", "pause", "delete_commitment"});
    const auto reply = turn(user, body);
    // Only the two resolved commands become intents, in the order they were typed.
    EXPECT_EQ(reply["intents"], (Json::array({{{"type", "set_aside"}, {"commitmentId", ids[1]}},
                                    {{"type", "set_length"}, {"commitmentId", ids[0]}, {"minutes", 45}}})));
    EXPECT_EQ(reply["dropped"], (Json::array({{{"type", "pause"}, {"reason", "not_open"}}, {{"type", "delete_commitment"}, {"reason", "not_found"}}})));

    // A start may name how its workspace opens; without it the prepare card asks.
    EXPECT_EQ(turn(user, turnOf("start 2 focus"))["intents"], (Json::array({{{"type", "start_session"}, {"commitmentId", ids[1]}, {"mode", "focus"}}})));
    EXPECT_EQ(turn(user, turnOf("start 1"))["intents"], (Json::array({{{"type", "start_session"}, {"commitmentId", ids[0]}}})));
    // An unknown mode word is ignored rather than refusing the start, so the intent matches the
    // plain "start 1".
    EXPECT_EQ(turn(user, turnOf("start 1 loudly"))["intents"], (Json::array({{{"type", "start_session"}, {"commitmentId", ids[0]}}})));

    // Words that only begin like a command are words; another user has no places.
    EXPECT_TRUE(turn(user, turnOf("start the quarterly report")).contains("proposal"));
    const auto other = client.signIn("other-places@example.com");
    Json theirs = turnOf("aside 1");
    theirs["coachVerbs"] = Json::array({"set_aside"});
    // The other user has no commitments, so place 1 resolves to nothing and is dropped as
    // not_found.
    EXPECT_EQ(turn(other, theirs)["dropped"], (Json::array({{{"type", "set_aside"}, {"reason", "not_found"}}})));
}

TEST_F(CoachTurnsTest, ListedItemsMakeADumpAndPickTicksOne)
{
    // Three lines sent with dumpSurface set make a dump of three items, with all three slots still
    // open.
    Json body = turnOf("Write the report\nFix the login bug\nPlan the offsite");
    body["dumpSurface"] = true;
    const auto dumped = turn(user, body);
    EXPECT_EQ(dumped["dumped"], true);
    ASSERT_EQ(dumped["dump"]["record"]["items"].size(), 3u);
    EXPECT_EQ(dumped["dump"]["slots"], 3);

    Json pick = turnOf("pick 3");
    pick["dumpSurface"] = true;
    const auto edited = turn(user, pick);
    EXPECT_EQ(edited["dumpEdit"], (Json{{"picked", 1}}));
    // "pick 3" counts from 1, so it ticks the item at index 2.
    EXPECT_EQ(edited["dump"]["record"]["items"][2]["picked"], true);
    pick["turns"][0]["text"] = "pick 7";
    // There is no seventh item, so "pick 7" makes no dumpEdit.
    EXPECT_FALSE(turn(user, pick).contains("dumpEdit"));

    // Without the dump surface the same words are not a dump; another user's pick finds nothing.
    EXPECT_FALSE(turn(user, turnOf("a\nb\nc")).contains("dumped"));
    const auto other = client.signIn("other-dump@example.com");
    pick["turns"][0]["text"] = "pick 1";
    // The other user has no dump, so their pick comes back with no dump at all.
    EXPECT_FALSE(turn(other, pick).contains("dump"));
}

} // namespace
