/*
 * Drives the client's commitment writes against a scripted HTTP transport and checks what each
 * reply turns into. Each test first enqueues canned replies. It then calls the fixture's client
 * and drains the queue with runUntilIdle so that callbacks run. Finally it inspects the requests
 * the fake recorded and the captured outcome. The parameterised suite maps a guard and a reply to
 * ok, conflict or failed, while the other tests check how update, delete and raw read requests are
 * built and how mutateMoves reads, transforms, writes and retries once after losing a guarded
 * write.
 */
#include "BackendFixture.h"

using nlohmann::json;
using Write = SupabaseClient::CommitmentWrite;
using namespace std::chrono;

namespace {

// One row of the outcome table: an optional guard timestamp, the single reply the fake returns,
// and the Write value the callback must receive; name only labels the case.
struct WriteCase {
    const char* name;
    std::optional<std::string> guard;
    HttpResult reply;
    Write expected;
};
// Found by the test framework through argument-dependent lookup, so a failing case is reported by
// its name instead of its bytes.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class CommitmentWriteOutcomeTest : public BackendTest, public ::testing::WithParamInterface<WriteCase> {};

// Builds a Move whose wall time is ms milliseconds past the clock's epoch; the default 1000
// matches the "at":1000 used in the JSON replies, so parsed and expected moves compare equal.
Move move(std::string id, std::string text, Move::State state = Move::State::pending, long long ms = 1000)
{
    return Move{std::move(id), std::move(text), state, WallTime(milliseconds(ms))};
}

// Wraps a moves fragment in the one-row array a select returns; updatedAt is spliced in raw, so
// callers pass it already quoted, or the bare null for a row with no timestamp.
std::string movesReply(const std::string& moves, const std::string& updatedAt = "\"2026-01-01T09:00:00.000Z\"")
{
    return "[{\"moves\":" + moves + ",\"updated_at\":" + updatedAt + "}]";
}

} // namespace

// The reply is queued before the call, so the fake answers the PATCH with it; if the callback
// never runs, outcome stays empty and fails the comparison.
TEST_P(CommitmentWriteOutcomeTest, DecidesTheOutcome)
{
    const WriteCase& c = GetParam();
    std::optional<Write> outcome;
    http.enqueue(c.reply);
    supa->updateCommitment("c1", {{"title", "Essay"}}, c.guard, "t", [&](Write w) { outcome = w; });
    queue.runUntilIdle();
    EXPECT_EQ(outcome, c.expected);
}

// A guarded write counts only when a row comes back, because an empty result means updated_at no
// longer matched. Without a guard, a 204 with no body is ok but an empty array is failed. A
// non-2xx status or a network error is failed either way.
INSTANTIATE_TEST_SUITE_P(Replies, CommitmentWriteOutcomeTest,
    ::testing::Values(WriteCase{"GuardedRowBack", "2026-01-01T09:00:00.000Z", FakeHttpTransport::response(200, R"([{"id":"c1"}])"), Write::ok},
        WriteCase{"GuardedNoRowIsAConflict", "2026-01-01T09:00:00.000Z", FakeHttpTransport::response(200, "[]"), Write::conflict},
        WriteCase{"GuardedEmptyReplyIsAConflict", "2026-01-01T09:00:00.000Z", FakeHttpTransport::response(204, ""), Write::conflict},
        WriteCase{"UnguardedNoRepresentationCounts", std::nullopt, FakeHttpTransport::response(204, ""), Write::ok},
        // No row has that id: nothing was written.
        WriteCase{"UnguardedEmptyRepresentationFails", std::nullopt, FakeHttpTransport::response(200, "[]"), Write::failed},
        WriteCase{"Refused", "2026-01-01T09:00:00.000Z", FakeHttpTransport::response(403, "{}"), Write::failed},
        WriteCase{"NoNetwork", std::nullopt, FakeHttpTransport::networkError(), Write::failed}));

TEST_F(BackendTest, GuardedUpdateSendsTheWholeDocumentAndItsColumns)
{
    // Of these three fields, only status is expected to appear as its own column in the body;
    // title and priority stay only inside data.
    const json document = {{"title", "Essay"}, {"status", "ready"}, {"priority", 2}};
    supa->updateCommitment("c1", document, "2026-01-01T09:00:00.123+05:45", "t", [](Write) {});

    EXPECT_EQ(sent().method, "PATCH");
    // Every '-', ':', '.' and '+' of the guard is escaped; letters and digits stay.
    EXPECT_EQ(pathOf(sent()), "/rest/v1/commitments?id=eq.c1&updated_at=eq.2026%2D01%2D01T09%3A00%3A00%2E123%2B05%3A45");
    // return=representation is what makes a matched row come back, which lets the outcome table
    // tell a match from a miss.
    EXPECT_EQ(sent().header("Prefer"), "return=representation");
    // A priority that is not text stays inside the document only.
    EXPECT_EQ(bodyOf(sent()), json({{"data", document}, {"updated_at", "2026-01-01T09:00:00.000Z"}, {"status", "ready"}}));
}

// Deletion is two requests in order: first the commitment's running sessions, then the commitment
// row. The callback gets true only when both succeed, and a failure on the first step stops before
// the second is sent.
TEST_F(BackendTest, DeleteRemovesRunningSessionsFirstAndStopsWhenThatFails)
{
    std::vector<bool> outcomes;
    http.enqueue(204, "");
    http.enqueue(204, "");
    supa->deleteCommitment("c1", "t", [&](bool ok) { outcomes.push_back(ok); });
    queue.runUntilIdle();
    // One 204 was queued per step, so exactly two requests are expected for c1.
    ASSERT_EQ(http.requests().size(), 2u);
    EXPECT_EQ(sent(0).method, "DELETE");
    // Interrupted sessions are still running: they go with the commitment.
    EXPECT_EQ(pathOf(sent(0)), "/rest/v1/sessions?commitment_id=eq.c1&state=not.in.(completed,progressed,abandoned,missed,rescheduled,failed_to_sync)");
    EXPECT_EQ(pathOf(sent(1)), "/rest/v1/commitments?id=eq.c1");
    // The row delete asks for no rows back, unlike the guarded update.
    EXPECT_EQ(sent(1).header("Prefer"), "return=minimal");

    // Only one reply is queued for c2: the 500 on the sessions delete must end the call with
    // false.
    http.enqueue(500, "down");
    supa->deleteCommitment("c2", "t", [&](bool ok) { outcomes.push_back(ok); });
    queue.runUntilIdle();
    EXPECT_EQ(http.requests().size(), 3u); // no second request
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
}

// The raw read returns data and updated_at as separate optionals. Four replies cover a full row, a
// null timestamp, data that is not an object, and no row. The last two yield neither value rather
// than half a row.
TEST_F(BackendTest, RawReadReportsTheDocumentAndItsGuard)
{
    std::vector<std::pair<std::optional<json>, std::optional<std::string>>> reads;
    for (const char* reply : {R"([{"data":{"title":"Essay"},"updated_at":"2026-01-01T09:00:00.000Z"}])", R"([{"data":{"title":"Essay"},"updated_at":null}])",
             R"([{"data":"text","updated_at":"2026-01-01T09:00:00.000Z"}])", "[]"}) {
        http.enqueue(200, reply);
        // All four fetches are issued before the queue runs, so each takes the next queued reply
        // in order.
        supa->fetchCommitmentRaw("c1", "t", [&](auto data, auto updatedAt) { reads.emplace_back(std::move(data), std::move(updatedAt)); });
    }
    queue.runUntilIdle();
    // sent() is the latest request, the fourth fetch; every fetch builds the same path.
    EXPECT_EQ(pathOf(sent()), "/rest/v1/commitments?select=data,updated_at&id=eq.c1&limit=1");
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(reads[0].first, json({{"title", "Essay"}}));
    EXPECT_EQ(reads[0].second, "2026-01-01T09:00:00.000Z");
    EXPECT_EQ(reads[1].first, json({{"title", "Essay"}}));
    EXPECT_FALSE(reads[1].second);
    EXPECT_FALSE(reads[2].first || reads[2].second);
    EXPECT_FALSE(reads[3].first || reads[3].second);
}

// Fixture for mutateMoves that counts calls to the transform, keeps the list it was last given,
// and stores the final list and outcome. The final callback gets no list when the write fails or
// conflicts.
class MutateMovesTest : public BackendTest {
protected:
    std::optional<std::vector<Move>> result;
    std::optional<Write> outcome;
    int transforms = 0;
    std::vector<Move> given;

    // Wraps the caller's transform so that each call is counted and its input captured before it
    // runs, then drains the queue so the read, any write and any retry all finish before
    // returning.
    void mutate(std::optional<std::string> firstAction, std::function<std::vector<Move>(std::vector<Move>)> transform)
    {
        supa->mutateMoves("c1", "t", firstAction, [this, transform](std::vector<Move> moves) {
            ++transforms;
            given = moves;
            return transform(std::move(moves));
        },
            [this](auto moves, Write w) {
                result = std::move(moves);
                outcome = w;
            });
        queue.runUntilIdle();
    }
    // A transform that always adds one pending move, so the list always changes and a write must
    // follow a good read.
    static std::vector<Move> append(std::vector<Move> moves)
    {
        moves.push_back(move("m9", "Next"));
        return moves;
    }
};

// The stored text " Outline " reaches the callback trimmed, yet the list still counts as unchanged
// and only the read is sent.
TEST_F(MutateMovesTest, AnUnchangedListIsNotWritten)
{
    http.enqueue(200, movesReply(R"([{"id":"m1","text":" Outline ","state":"done","at":1000}])"));
    mutate(std::nullopt, [](std::vector<Move> moves) { return moves; });
    EXPECT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(outcome, Write::ok);
    EXPECT_EQ(result, (std::vector<Move>{move("m1", "Outline", Move::State::done)}));
}

// An empty stored list with a first action is replaced before the transform runs, so the transform
// sees the seeded move rather than an empty list.
TEST_F(MutateMovesTest, AnEmptyListIsSeededFromTheFirstAction)
{
    http.enqueue(200, movesReply("[]"));
    http.enqueue(200, R"([{"id":"c1"}])");
    mutate("  Draft the intro \n", [](std::vector<Move> moves) { return moves; });
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].text, "Draft the intro");
    EXPECT_EQ(given[0].state, Move::State::pending);
    EXPECT_EQ(given[0].at, queue.now());
    EXPECT_EQ(given[0].id.rfind("mv_", 0), 0u);
    // Seeding is a change, so the seeded list is written, under the guard.
    ASSERT_EQ(http.requests().size(), 2u);
    EXPECT_EQ(pathOf(sent(1)), "/rest/v1/commitments?id=eq.c1&updated_at=eq.2026%2D01%2D01T09%3A00%3A00%2E000Z");
    EXPECT_EQ(bodyOf(sent(1))["moves"][0]["text"], "Draft the intro");
    EXPECT_EQ(outcome, Write::ok);
}

// A null moves value with a blank action leaves the transform an empty list; the null updated_at
// leaves the write without a guard, so a 204 with no body counts as ok.
TEST_F(MutateMovesTest, WithoutAFirstActionTheTransformGetsNothing)
{
    http.enqueue(200, movesReply("null", "null"));
    http.enqueue(204, "");
    mutate(" ", append);
    EXPECT_TRUE(given.empty());
    ASSERT_EQ(http.requests().size(), 2u);
    EXPECT_EQ(pathOf(sent(1)), "/rest/v1/commitments?id=eq.c1"); // no timestamp: unguarded
    EXPECT_EQ(outcome, Write::ok);
}

// A guarded write that returns no row is a lost race. The first loss triggers one re-read and a
// second transform, and a second loss ends in conflict with no list. That is four requests: read,
// write, read, write.
TEST_F(MutateMovesTest, TwoLostRacesEndInAConflict)
{
    http.enqueue(200, movesReply("[]"));
    http.enqueue(200, "[]");
    // The re-read carries a later updated_at, and that value becomes the retry's guard.
    http.enqueue(200, movesReply(R"([{"id":"m1","text":"Outline","at":1000}])", "\"2026-01-01T09:00:01.000Z\""));
    http.enqueue(200, "[]");
    mutate(std::nullopt, append);
    ASSERT_EQ(http.requests().size(), 4u);
    EXPECT_EQ(transforms, 2);
    EXPECT_EQ(given.size(), 1u); // the second attempt worked on the fresh list
    EXPECT_EQ(pathOf(sent(3)), "/rest/v1/commitments?id=eq.c1&updated_at=eq.2026%2D01%2D01T09%3A00%3A01%2E000Z");
    EXPECT_EQ(outcome, Write::conflict);
    EXPECT_FALSE(result);
}

// Same race, but the retry's write returns the row, so the callback gets the freshly read move
// followed by the appended one.
TEST_F(MutateMovesTest, ALostRaceIsAppliedAgainToTheFreshList)
{
    http.enqueue(200, movesReply("[]"));
    http.enqueue(200, "[]");
    http.enqueue(200, movesReply(R"([{"id":"m1","text":"Outline","at":1000}])", "\"2026-01-01T09:00:01.000Z\""));
    http.enqueue(200, R"([{"id":"c1"}])");
    mutate(std::nullopt, append);
    EXPECT_EQ(outcome, Write::ok);
    EXPECT_EQ(result, (std::vector<Move>{move("m1", "Outline"), move("m9", "Next")}));
}

TEST_F(MutateMovesTest, AFailedOrEmptyReadWritesNothing)
{
    // A list that was never read must not be replaced, and a commitment
    // that is gone has no steps to change.
    for (HttpResult reply : {FakeHttpTransport::response(500, "down"), FakeHttpTransport::networkError(), FakeHttpTransport::response(200, "[]"),
             FakeHttpTransport::response(200, R"([{"moves":"x"}])")}) {
        // Counting from this point lets each iteration check its own traffic: exactly one read and
        // no write. Moves given as a string is treated as unreadable, not as an empty list.
        const auto before = http.requests().size();
        http.enqueue(reply);
        mutate(std::nullopt, append);
        EXPECT_EQ(http.requests().size(), before + 1);
        EXPECT_EQ(outcome, Write::failed);
        EXPECT_FALSE(result);
    }
}
