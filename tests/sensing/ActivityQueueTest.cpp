#include "sensing/ActivityQueue.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using ActivityQueue::Attempts;

namespace {

QueuedActivity queuedRow(const std::string& id, std::optional<std::string> user = "u1")
{
    QueuedActivity r;
    r.event.ext_id = id;
    r.event.device = "mac";
    r.event.started_at = "2026-01-01T09:00:00.000Z";
    r.event.ended_at = "2026-01-01T09:01:00.000Z";
    r.userId = std::move(user);
    return r;
}

std::vector<std::string> ids(const ActivityQueue::Rows& queue)
{
    std::vector<std::string> out;
    for (const auto& r : queue) out.push_back(r.event.ext_id);
    return out;
}

} // namespace

TEST(ActivityQueueTest, SettleDropsSentRowsCountsFailuresAndDeadLettersTheFifth)
{
    ActivityQueue::State state;
    state.rows = {queuedRow("new"), queuedRow("four"), queuedRow("sent"), queuedRow("waiting"), queuedRow("three")};
    state.attempts = {{"four", 4}, {"sent", 3}, {"waiting", 2}, {"three", 3}};
    const auto settled = ActivityQueue::settleChange(state, {"new", "four", "sent", "three", "gone"}, {"sent"});
    ActivityQueue::apply(state, settled.change);

    EXPECT_EQ(ids(state.rows), (std::vector<std::string>{"new", "waiting", "three"}));
    EXPECT_EQ(state.attempts, (Attempts{{"new", 1}, {"waiting", 2}, {"three", 4}}));
    EXPECT_EQ(settled.deadLettered, 1) << "a row no longer queued is not lost again";
}

TEST(ActivityQueueTest, AppendingToAFullQueueDropsTheOldestAndCountsItForItsAccount)
{
    ActivityQueue::State state;
    for (std::size_t i = 0; i < ActivityQueue::kCapacity; ++i) {
        const auto change = ActivityQueue::appendChange(state, queuedRow(std::to_string(i), i == 1 ? "u2" : "u1"));
        EXPECT_EQ(change.dropOldest, 0u);
        ActivityQueue::apply(state, change);
    }
    state.attempts = {{"0", 2}};
    for (const char* id : {"newest", "newer still"}) ActivityQueue::apply(state, ActivityQueue::appendChange(state, queuedRow(id)));
    ASSERT_EQ(state.rows.size(), ActivityQueue::kCapacity);
    EXPECT_EQ(state.rows.front().event.ext_id, "2");
    EXPECT_EQ(state.rows.back().event.ext_id, "newer still");
    EXPECT_EQ(state.overflow, (std::map<std::string, std::int64_t>{{"u1", 1}, {"u2", 1}}));
    EXPECT_TRUE(state.attempts.empty()) << "a dropped row's count goes with it";
}

TEST(ActivityQueueTest, TheJournalRebuildsTheQueueAndASnapshotRebuildsItInOneLinePerRow)
{
    ActivityQueue::State state;
    std::string journal;
    const auto record = [&](const ActivityQueue::Change& change) {
        ActivityQueue::apply(state, change);
        journal += ActivityQueue::encodeLine(change) + "\n";
    };
    for (const char* id : {"a", "b", "c"}) record(ActivityQueue::appendChange(state, queuedRow(id)));
    record(ActivityQueue::Change{.dropOldest = 1, .overflow = {{"u1", 1}}});
    record(ActivityQueue::settleChange(state, {"b", "c"}, {"b"}).change);
    record(ActivityQueue::Change{.add = queuedRow("d", "u2"), .overflow = {{"u2", 3}}});
    record(ActivityQueue::Change{.reported = "u1"});

    const auto replayed = ActivityQueue::replay(journal);
    EXPECT_FALSE(replayed.damaged);
    EXPECT_EQ(ids(replayed.state.rows), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(replayed.state.attempts, (Attempts{{"c", 1}}));
    EXPECT_EQ(replayed.state.overflow, (std::map<std::string, std::int64_t>{{"u2", 3}}));
    EXPECT_EQ(replayed.state.rows[1].userId, "u2");

    const auto snapshot = ActivityQueue::snapshot(state);
    EXPECT_EQ(std::count(snapshot.begin(), snapshot.end(), '\n'), 3) << "two rows and one line of counts";
    const auto again = ActivityQueue::replay(snapshot);
    EXPECT_FALSE(again.damaged);
    EXPECT_EQ(ids(again.state.rows), ids(state.rows));
    EXPECT_EQ(again.state.attempts, state.attempts);
    EXPECT_EQ(again.state.overflow, state.overflow);
}

TEST(ActivityQueueTest, AJournalKeepsEveryReadableLineAndTellsWhenOneWasNot)
{
    const auto add = [](const char* id) { return ActivityQueue::encodeLine(ActivityQueue::Change{.add = queuedRow(id)}) + "\n"; };
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
        bool damaged;
    } cases[] = {
        {"clean", add("a") + add("b"), {"a", "b"}, false},
        {"empty", "", {}, false},
        {"a torn last line", add("a") + add("b").substr(0, 30), {"a"}, true},
        {"a whole last line without its break", add("a") + ActivityQueue::encodeLine(ActivityQueue::Change{.add = queuedRow("b")}), {"a"}, true},
        {"garbage between good lines", add("a") + "\x01\x02 not json\n" + add("b"), {"a", "b"}, true},
        {"a row that does not decode", add("a") + R"({"add":{"ext_id":3}})" "\n", {"a"}, true},
        {"a key from elsewhere", add("a") + R"({"truncate":true})" "\n", {"a"}, true},
        {"a negative drop", add("a") + R"({"dropOldest":-1})" "\n", {"a"}, true},
        {"counts of rows no longer queued are forgotten", add("a") + R"({"attempts":{"a":2,"gone":3}})" "\n", {"a"}, false},
    };
    for (const auto& c : cases) {
        const auto replayed = ActivityQueue::replay(c.text);
        EXPECT_EQ(ids(replayed.state.rows), c.rows) << c.name;
        EXPECT_EQ(replayed.damaged, c.damaged) << c.name;
        EXPECT_FALSE(replayed.state.attempts.count("gone")) << c.name;
    }
}

TEST(ActivityQueueTest, ABatchHoldsOnlyTheSignedInAccountsOldestRows)
{
    ActivityQueue::Rows queue = {queuedRow("theirs", "u2"), queuedRow("unknown", std::nullopt)};
    for (int i = 0; i < 250; ++i) queue.push_back(queuedRow("mine" + std::to_string(i)));
    const auto batch = ActivityQueue::batch(queue, "u1");
    ASSERT_EQ(batch.size(), ActivityQueue::kBatch);
    EXPECT_EQ(batch.front().ext_id, "mine0");
    EXPECT_EQ(batch.back().ext_id, "mine199");
    EXPECT_TRUE(ActivityQueue::batch(queue, "u3").empty());
}

TEST(ActivityQueueTest, DecodingKeepsEveryReadableRowAndTellsWhenSomethingWasNot)
{
    const auto good = nlohmann::json(queuedRow("a")).dump();
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
        bool damaged;
    } cases[] = {
        {"clean file", "[" + good + "]", {"a"}, false},
        {"empty queue", "[]", {}, false},
        {"one broken row among good ones", "[" + good + R"(,{"ext_id":7},)" + good + "]", {"a", "a"}, true},
        {"not json at all", "[{\"ext_id\":", {}, true},
        {"an object, not a list", "{}", {}, true},
    };
    for (const auto& c : cases) {
        const auto decoded = ActivityQueue::decode(c.text);
        EXPECT_EQ(ids(decoded.rows), c.rows) << c.name;
        EXPECT_EQ(decoded.damaged, c.damaged) << c.name;
    }
}

TEST(ActivityQueueTest, RowsKeepTheirAccountThroughTheFileAndUploadWithoutIt)
{
    const auto decoded = ActivityQueue::decode(ActivityQueue::encode({queuedRow("a", "u9"), queuedRow("b", std::nullopt)}));
    ASSERT_EQ(decoded.rows.size(), 2u);
    EXPECT_EQ(decoded.rows[0].userId, "u9");
    EXPECT_EQ(decoded.rows[1].userId, std::nullopt);
    const nlohmann::json wire = ActivityQueue::batch(decoded.rows, "u9").front();
    EXPECT_EQ(wire.size(), 13u); // the upload queuedRow has exactly the thirteen keys
    EXPECT_FALSE(wire.contains("user_id"));
}

TEST(ActivityQueueTest, AttemptCountsReadAsEmptyWhenTheFileIsNotAnObject)
{
    EXPECT_EQ(ActivityQueue::decodeAttempts(R"({"a":2,"b":"x"})"), (Attempts{{"a", 2}}));
    EXPECT_TRUE(ActivityQueue::decodeAttempts("[1]").empty());
    EXPECT_TRUE(ActivityQueue::decodeAttempts("nope").empty());
}
