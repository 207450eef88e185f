/*
 * Covers flushing queued activity rows, which are kept in a journal under the store's directory,
 * to the activity_events endpoint. Rows are uploaded oldest first, at most 200 per batch, without
 * a user_id. A refused batch is retried row by row. Each refusal counts an attempt, and the fifth
 * refusal drops the rows with one loss event. Network errors, timeouts, 5xx answers and a missing
 * token cost no attempt. A flush requested while one is running is ignored, and only the signed-in
 * account's rows are ever sent.
 */
#include "AccountFixture.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

class UploadFlushTest : public AccountFixture {
protected:
    // Rows r0 .. r<n-1> of one account.
    static json rows(const std::string& userId, int n, int from = 0)
    {
        json out = json::array();
        for (int i = from; i < from + n; ++i) out.push_back(queuedRow(userId + "-r" + std::to_string(i), userId));
        return out;
    }
    std::vector<HttpRequest> uploads() const { return sentTo("/rest/v1/activity_events"); }
    std::vector<std::string> queuedIds() const
    {
        // Reads the row ids back from the journal on disk, so the tests check what was persisted.
        return storedActivityIds(store.dir());
    }
    // Per-row refusal counts, keyed by ext_id.
    json attempts() const { return storedActivityQueue(store.dir()).attempts; }
    std::vector<json> lossEvents() const
    {
        std::vector<json> out;
        // Keeps only the events named mac_activity_queue_loss.
        for (const auto& request : sentTo("/rest/v1/events")) {
            if (bodyOf(request)[0]["name"] == "mac_activity_queue_loss") out.push_back(bodyOf(request)[0]);
        }
        return out;
    }
};

TEST_F(UploadFlushTest, FourHundredFiftyRowsDrainAsTwoHundredTwoHundredFifty)
{
    queueRows(rows("u1", 450));
    // Together with the three explicit flushes this makes four triggers; three upload batches and
    // the fourth finds nothing left.
    signInAs("u1"); // the sign-in's own flush is the first trigger
    flush->flushPending();
    queue.runUntilIdle();
    flush->flushPending();
    queue.runUntilIdle();
    flush->flushPending();
    queue.runUntilIdle();

    std::vector<std::size_t> sizes;
    for (const auto& upload : uploads()) sizes.push_back(bodyOf(upload).size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{200, 200, 50}));
    EXPECT_EQ(bodyOf(uploads()[1])[0]["ext_id"], "u1-r200") << "oldest first";
    EXPECT_FALSE(bodyOf(uploads()[0])[0].contains("user_id")) << "the account travels in the token, not the row";
    EXPECT_TRUE(queuedIds().empty());
    EXPECT_EQ(store.pendingCountCache(), 0);
}

TEST_F(UploadFlushTest, ARowRefusedFiveTimesIsDroppedWithOneLossEvent)
{
    queueRows(rows("u1", 2));
    // Every upload is refused, so each flush counts one attempt per row: the sign-in flush plus
    // three more makes four.
    route("POST", "/rest/v1/activity_events", 400, R"({"code":"22P02"})"); // the batch, then each row
    signInAs("u1");
    for (int i = 0; i < 3; ++i) {
        flush->flushPending();
        queue.runUntilIdle();
    }
    EXPECT_EQ(attempts(), (json{{"u1-r0", 4}, {"u1-r1", 4}}));
    EXPECT_TRUE(lossEvents().empty());

    // The fifth refusal drops both rows and reports them in a single loss event.
    flush->flushPending();
    queue.runUntilIdle();
    EXPECT_TRUE(queuedIds().empty());
    EXPECT_EQ(attempts(), json::object());
    const auto losses = lossEvents();
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_EQ(losses[0]["props"]["overflow"], 0);
    EXPECT_EQ(losses[0]["props"]["deadLettered"], 2);
    EXPECT_EQ(losses[0]["user_id"], "u1");
}

struct NoAttemptCase {
    const char* name;
    HttpResult answer;
};
void PrintTo(const NoAttemptCase& c, std::ostream* out) { *out << c.name; }

class UnansweredUploadTest : public UploadFlushTest, public ::testing::WithParamInterface<NoAttemptCase> {};

TEST_P(UnansweredUploadTest, CostsNoAttempt)
{
    queueRows(rows("u1", 3));
    // Every upload gets the case's answer, and none of these answers is a refusal.
    routes.push_back({"POST", "/rest/v1/activity_events", std::nullopt, GetParam().answer});
    signInAs("u1");
    for (int i = 0; i < 6; ++i) {
        flush->flushPending();
        queue.runUntilIdle();
    }
    // Seven uploads: one from the sign-in flush and six from the loop.
    EXPECT_EQ(uploads().size(), 7u);
    EXPECT_EQ(queuedIds().size(), 3u) << "nothing dropped however often it fails";
    EXPECT_EQ(attempts(), json::object());
}

INSTANTIATE_TEST_SUITE_P(Answers, UnansweredUploadTest,
    ::testing::Values(NoAttemptCase{"NoConnection", FakeHttpTransport::networkError()},
        NoAttemptCase{"TimedOut", fail(TransportError{TransportError::Kind::timeout, "timed out"})},
        NoAttemptCase{"ServerError", FakeHttpTransport::response(503, "down")}));

TEST_F(UploadFlushTest, NoTokenCostsNoAttempt)
{
    queueRows(rows("u1", 1));
    // Ten seconds left means the flush has to wait for the refresh that ask starts.
    gate->install(sessionFor("u1", 10));
    ask(); // a refresh in flight that will fail
    flush->flushPending();
    EXPECT_TRUE(flush->flushing());
    // The refresh fails, so the flush ends without uploading and without counting an attempt.
    http.completeNext(FakeHttpTransport::networkError());
    queue.runUntilIdle();
    EXPECT_FALSE(flush->flushing());
    EXPECT_TRUE(uploads().empty());
    EXPECT_EQ(attempts(), json::object());
}

TEST_F(UploadFlushTest, AFlushWhileOneRunsIsDroppedAndRowsQueuedMeanwhileStay)
{
    queueRows(rows("u1", 2));
    http.responder = [this, fallback = http.responder](const HttpRequest& request) -> std::optional<HttpResult> {
        // Returning no result leaves the upload pending until the test completes it.
        if (pathOf(request).rfind("/rest/v1/activity_events", 0) == 0) return std::nullopt; // held by the test
        return fallback(request);
    };
    signInAs("u1");
    ASSERT_EQ(uploads().size(), 1u);
    queueRows(json::array({queuedRow("u1-late", "u1")}));
    // The second flush must leave the journal file byte-for-byte the same.
    const auto before = AtomicFile::read(store.dir() / ActivityJournal::kFileName);
    flush->flushPending();
    EXPECT_EQ(uploads().size(), 1u);
    EXPECT_EQ(AtomicFile::read(store.dir() / ActivityJournal::kFileName), before);

    // Completing the upload removes only the two rows it carried, so the row queued in the
    // meantime stays.
    http.completeNext(201, "");
    queue.runUntilIdle();
    EXPECT_EQ(queuedIds(), (std::vector<std::string>{"u1-late"}));
    EXPECT_EQ(attempts(), json::object());
}

TEST_F(UploadFlushTest, ASecondAccountNeverUploadsTheFirstAccountsRows)
{
    // Alice's upload is parked behind a refresh when she signs out.
    auto queued = rows("alice", 2);
    // A row with no account attached.
    queued.push_back(queuedRow("legacy-row", std::nullopt));
    queueRows(queued);
    gate->install(sessionFor("alice", 10, "alice-access"));
    flush->flushPending();
    // Sign-out ends Alice's flush while it is still waiting on her refresh.
    account->signOutInner();
    EXPECT_FALSE(flush->flushing());

    queueRows(rows("bob", 2));
    signInAs("bob");
    // Alice's refresh answer arrives after Bob signed in and must not cause an upload.
    http.completeNext(200, AuthReplies::token("alice", "alice-new", "alice-r2")); // alice's late refresh
    queue.runUntilIdle();
    flush->flushPending();
    queue.runUntilIdle();

    ASSERT_EQ(uploads().size(), 1u);
    // Every uploaded row belongs to Bob, and the upload carries Bob's token.
    for (const auto& row : bodyOf(uploads()[0])) EXPECT_EQ(row["ext_id"].get<std::string>().rfind("bob-", 0), 0u) << row["ext_id"];
    EXPECT_EQ(uploads()[0].header("Authorization"), "Bearer bob-access");
    EXPECT_EQ(queuedIds(), (std::vector<std::string>{"alice-r0", "alice-r1", "legacy-row"})) << "alice's rows wait for alice";
}

TEST_F(UploadFlushTest, MilestonesOnceEverAreClaimedBeforeTheySend)
{
    flush->reportMilestone("mac_first_launch", json::object(), true);
    signInAs("u1");
    route("POST", "/rest/v1/events", 500, "");
    // Events are answered with 500 here, and later with 201.
    flush->reportMilestone("mac_first_launch", {{"day", "2026-01-01"}}, true);
    queue.runUntilIdle();
    route("POST", "/rest/v1/events", 201);
    // With the once-ever flag, each name, or the key given with it, is sent at most once however
    // many times it is reported, even when a send fails. Without the flag, every report is sent.
    flush->reportMilestone("mac_first_launch", json::object(), true);
    flush->reportMilestone("mac_permission", {{"ax", true}}, true, "mac_permission:ax");
    flush->reportMilestone("mac_permission", {{"ax", true}}, true, "mac_permission:ax");
    flush->reportMilestone("mac_idle_counter_stale");
    flush->reportMilestone("mac_idle_counter_stale");
    queue.runUntilIdle();
    std::vector<std::string> names;
    for (const auto& request : sentTo("/rest/v1/events")) names.push_back(bodyOf(request)[0]["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"mac_first_launch", "mac_permission", "mac_idle_counter_stale", "mac_idle_counter_stale"}));
}

} // namespace
