/*
 * Tests the session-history reads and how each one tells a failed or undecodable reply apart from
 * one that simply found nothing. fetchPickupFacts makes two requests in sequence. First it reads
 * recently finished sessions and turns them into Ended records. Then it reads the commitments
 * those records name, plus any extra ids the caller passes. The other reads each make one request
 * and decode it strictly: one field of the wrong type fails the read, while a missing optional
 * field falls back to a default.
 */
#include "BackendFixture.h"
#include "platform/ISO.h"

using nlohmann::json;
using namespace std::chrono;

namespace {

using Ended = std::vector<PickupAsk::Ended>;
using Commitments = std::map<std::string, PickupAsk::Commitment>;

WallTime ms(long long value) { return WallTime(milliseconds(value)); }

class PickupFactsTest : public BackendTest {
protected:
    std::optional<std::optional<Ended>> ended;
    std::optional<Commitments> commitments;

    void fetch(std::vector<std::string> alsoIds = {})
    {
        supa->fetchPickupFacts("2026-01-01T00:00:00.000Z", alsoIds, "t", [this](auto e, auto c) {
            ended = std::move(e);
            commitments = c.value_or(Commitments{{"<none>", {}}});
        });
        queue.runUntilIdle();
    }
};

} // namespace

// c1's time comes from actual_end_ms. c2's "soon" does not parse, so its end is taken from
// updated_at, which has no milliseconds. Rows with an empty or missing commitment id are dropped,
// and so is c3, which has no time at all. rightNow comes from the suggestions after trimming, and
// blank entries or entries without a suggestion are skipped. The second request asks for the ids
// of the kept records followed by the extra id c9.
TEST_F(PickupFactsTest, TurnsFinishedSessionsIntoEndedRecordsAndReadsTheirCommitments)
{
    http.enqueue(200, R"([
        {"commitment_id":"c1","state":"completed","actual_end_ms":"1767258000000","updated_at":"2026-01-01T09:10:00.000Z",
         "moves":[{"generatedSuggestion":"  Open the draft "},{"generatedSuggestion":"   "},{"other":1}]},
        {"commitment_id":"c2","state":"missed","actual_end_ms":"soon","updated_at":"2026-01-01T08:00:00Z"},
        {"commitment_id":"","state":"abandoned","actual_end_ms":"1"},
        {"state":"abandoned","actual_end_ms":"1"},
        {"commitment_id":"c3","state":"progressed"}])");
    http.enqueue(200, R"([
        {"id":"c1","status":"ready","title":"Essay","outcome":"","first_action":"","moves":[{"id":"m1","text":"Outline"}]},
        {"id":"c2","title":"Old","outcome":"Send it"},
        {"id":"c2","title":"","outcome":""}])");
    fetch({"c9"});

    EXPECT_EQ(pathOf(sent(0)),
        "/rest/v1/sessions?select=commitment_id,state,actual_end_ms:data-%3E%3EactualEnd,updated_at,moves:data-%3ErecoveryActions"
        "&state=in.(completed,progressed,abandoned,missed)&updated_at=gte.2026-01-01T00%3A00%3A00.000Z&order=updated_at.desc&limit=50");
    EXPECT_EQ(ServerQuery::of(sent(1).url).valuesOf("id").front(), R"x(in.("c1","c2","c9"))x");

    ASSERT_TRUE(ended && *ended);
    const Ended& list = **ended;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].commitmentId, "c1");
    EXPECT_EQ(list[0].endedAt, ms(1767258000000));
    EXPECT_EQ(list[0].rightNow, "Open the draft"); // the last non-blank suggestion
    EXPECT_EQ(list[1].state, "missed");
    EXPECT_EQ(list[1].endedAt, ISO::date("2026-01-01T08:00:00Z"));
    EXPECT_FALSE(list[1].rightNow);

    ASSERT_EQ(commitments->size(), 2u); // c9 has no row
    const auto& c1 = commitments->at("c1");
    EXPECT_EQ(c1.label, "Essay");
    EXPECT_FALSE(c1.firstAction);
    ASSERT_EQ(c1.moves.size(), 1u);
    EXPECT_EQ(c1.moves[0].text, "Outline");
    EXPECT_EQ(commitments->at("c2").label, ""); // the later row replaces the earlier
}

// With no finished sessions and no extra ids, only the sessions read is sent, and both results are
// empty rather than failed.
TEST_F(PickupFactsTest, AskForNothingWhenNoIdIsLeft)
{
    http.enqueue(200, "[]");
    fetch();
    EXPECT_EQ(http.requests().size(), 1u);
    ASSERT_TRUE(ended && *ended);
    EXPECT_TRUE((*ended)->empty());
    EXPECT_TRUE(commitments->empty());
}

// A failed commitments read fails the ended list too. In the second run a null state fails the
// whole sessions reply, so no commitments request is made even though c2 was asked for, and the
// request count only rises from two to three.
TEST_F(PickupFactsTest, EitherFailedReadGivesNothing)
{
    http.enqueue(200, R"([{"commitment_id":"c1","state":"completed","actual_end_ms":"1"}])");
    http.enqueue(500, "");
    fetch();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(*ended);
    EXPECT_TRUE(commitments->count("<none>"));

    http.enqueue(200, R"([{"commitment_id":"c1","state":null}])");
    fetch({"c2"});
    EXPECT_EQ(http.requests().size(), 3u);
    EXPECT_FALSE(*ended);
}

// The current session needs a boolean override and a non-null mode, and an empty reply is also no
// session. The history read accepts the same null mode.
TEST_F(BackendTest, SessionRecordsDecodeStrictly)
{
    std::vector<std::optional<SupabaseClient::CurrentSession>> current;
    for (const char* reply : {R"([{"id":"s1","state":"paused","mode":"guard","override":false,"pauses":[{"at":1000,"resumedAt":null,"reason":"idle"}],"moves":[{"generatedSuggestion":"x","id":"r"}]}])",
             R"([{"id":"s1","state":"paused","mode":"guard","override":"no"}])", R"([{"id":"s1","state":"paused","mode":null}])", "[]"}) {
        http.enqueue(200, reply);
        supa->fetchCurrentSession("t", [&](auto s) { current.push_back(std::move(s)); });
    }
    std::vector<SupabaseClient::HistorySession> history;
    http.enqueue(200, R"([{"id":"s2","state":"missed","mode":null}])");
    supa->fetchSessionHistory("2026-01-01T00:00:00Z", "t", [&](auto rows) { history = std::move(rows); });
    queue.runUntilIdle();

    ASSERT_EQ(current.size(), 4u);
    ASSERT_TRUE(current[0]);
    EXPECT_EQ(current[0]->override, false);
    ASSERT_TRUE(current[0]->pauses);
    EXPECT_EQ(current[0]->pauses->at(0).at, 1000.0);
    EXPECT_FALSE(current[0]->pauses->at(0).resumedAt);
    EXPECT_FALSE(current[1]); // an override in text
    EXPECT_FALSE(current[2]); // a missing mode
    EXPECT_FALSE(current[3]);
    ASSERT_EQ(history.size(), 1u); // mode is optional in the history
    EXPECT_FALSE(history[0].mode);
}

// Only an array whose first row has a string id counts as ran, and an empty array counts as never.
// Any other shape, including a bare object or a row without id, is unknown, the same as a 503.
// missed sessions are left out of the query.
TEST_F(BackendTest, FirstSessionReadTellsFailureFromNever)
{
    std::vector<FirstSession::Read> reads;
    for (auto [status, body] : std::vector<std::pair<int, std::string>>{{200, R"([{"id":"s1"}])"}, {200, "[]"}, {200, R"([{"id":1}])"}, {200, R"({"id":"s1"})"}, {200, R"([{"state":"completed"}])"}, {503, ""}}) {
        http.enqueue(status, body);
        supa->fetchFirstSessionRead("t", [&](FirstSession::Read r) { reads.push_back(r); });
    }
    queue.runUntilIdle();
    EXPECT_EQ(pathOf(sent()), "/rest/v1/sessions?select=id&state=in.(completed,progressed,abandoned)&data-%3E%3EactualStart=not.is.null&limit=1");
    using R = FirstSession::Read;
    EXPECT_EQ(reads, (std::vector<R>{R::ran, R::never, R::unknown, R::unknown, R::unknown, R::unknown}));
}

TEST_F(BackendTest, GrowthReadsTellFailureFromNothingStored)
{
    // A profile without the value reads as its default; a failed read, a
    // reply that does not decode or a value of another type is nothing.
    std::vector<std::optional<double>> floors;
    // The floor is read with a single %3E, so a stored "3" arrives as text and is refused rather
    // than converted. A profile without ambient reads as true.
    std::vector<std::optional<bool>> ambients;
    for (auto [status, body] : std::vector<std::pair<int, std::string>>{{200, R"([{"floor":3.5}])"}, {200, R"([{"floor":null}])"}, {200, "[]"},
             {200, R"([{"floor":"3"}])"}, {503, ""}}) {
        http.enqueue(status, body);
        supa->fetchGrowthFloor("u1", "t", [&](std::optional<double> f) { floors.push_back(f); });
    }
    for (const char* reply : {R"([{"ambient":false}])", R"([{}])", "oops"}) {
        http.enqueue(200, reply);
        supa->fetchAmbientBg("u1", "t", [&](std::optional<bool> a) { ambients.push_back(a); });
    }
    std::vector<std::optional<std::size_t>> sessions;
    for (auto [status, body] : std::vector<std::pair<int, std::string>>{{200, R"([{"state":"completed","actual_start_ms":"1"}])"}, {200, "[]"}, {500, ""}}) {
        http.enqueue(status, body);
        supa->fetchGrowthSessions("t", [&](auto rows) { sessions.push_back(rows ? std::optional(rows->size()) : std::nullopt); });
    }
    queue.runUntilIdle();
    EXPECT_EQ(pathOf(sent(0)), "/rest/v1/profiles?select=floor:app_state-%3EgrowthFloor&id=eq.u1");
    EXPECT_EQ(floors, (std::vector<std::optional<double>>{3.5, 0.0, 0.0, std::nullopt, std::nullopt}));
    EXPECT_EQ(ambients, (std::vector<std::optional<bool>>{false, true, std::nullopt}));
    EXPECT_EQ(sessions, (std::vector<std::optional<std::size_t>>{1, 0, std::nullopt}));
}
