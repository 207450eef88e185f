#include "sensing/ActivityQueue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using ActivityQueue::Attempts;

namespace {

QueuedActivity row(const std::string& id, std::optional<std::string> user = "u1")
{
    QueuedActivity r;
    r.event.ext_id = id;
    r.event.device = "mac";
    r.event.started_at = "2026-01-01T09:00:00.000Z";
    r.event.ended_at = "2026-01-01T09:01:00.000Z";
    r.userId = std::move(user);
    return r;
}

std::vector<std::string> ids(const std::vector<QueuedActivity>& queue)
{
    std::vector<std::string> out;
    for (const auto& r : queue) out.push_back(r.event.ext_id);
    return out;
}

} // namespace

TEST(ActivityQueueTest, SettleDropsSentRowsCountsFailuresAndDeadLettersTheFifth)
{
    const std::vector<QueuedActivity> queue = {row("new"), row("four"), row("sent"), row("waiting"), row("three")};
    const Attempts attempts = {{"four", 4}, {"sent", 3}, {"waiting", 2}, {"three", 3}, {"gone", 1}};
    const auto out = ActivityQueue::settle(queue, attempts, {"new", "four", "sent", "three"}, {"sent"});

    EXPECT_EQ(ids(out.queue), (std::vector<std::string>{"new", "waiting", "three"}));
    EXPECT_EQ(out.attempts, (Attempts{{"new", 1}, {"waiting", 2}, {"three", 4}}));
    EXPECT_EQ(out.deadLettered, 1);
}

TEST(ActivityQueueTest, SettleOverAnEmptyBatchOnlyForgetsCountsOfRowsNoLongerQueued)
{
    const std::vector<QueuedActivity> queue = {row("a"), row("b")};
    const auto out = ActivityQueue::settle(queue, {{"a", 2}, {"old", 4}}, {}, {});
    EXPECT_EQ(ids(out.queue), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(out.attempts, (Attempts{{"a", 2}}));
    EXPECT_EQ(out.deadLettered, 0);
}

TEST(ActivityQueueTest, AppendingToAFullQueueDropsTheOldest)
{
    std::vector<QueuedActivity> queue;
    for (std::size_t i = 0; i < ActivityQueue::kCapacity; ++i) {
        EXPECT_TRUE(ActivityQueue::append(queue, row(std::to_string(i))).empty());
    }
    EXPECT_EQ(ids(ActivityQueue::append(queue, row("newest"))), std::vector<std::string>{"0"});
    ASSERT_EQ(queue.size(), ActivityQueue::kCapacity);
    EXPECT_EQ(queue.front().event.ext_id, "1");
    EXPECT_EQ(queue.back().event.ext_id, "newest");
}

TEST(ActivityQueueTest, ABatchHoldsOnlyTheSignedInAccountsOldestRows)
{
    std::vector<QueuedActivity> queue = {row("theirs", "u2"), row("unknown", std::nullopt)};
    for (int i = 0; i < 250; ++i) queue.push_back(row("mine" + std::to_string(i)));
    const auto batch = ActivityQueue::batch(queue, "u1");
    ASSERT_EQ(batch.size(), ActivityQueue::kBatch);
    EXPECT_EQ(batch.front().ext_id, "mine0");
    EXPECT_EQ(batch.back().ext_id, "mine199");
    EXPECT_TRUE(ActivityQueue::batch(queue, "u3").empty());
}

TEST(ActivityQueueTest, DecodingKeepsEveryReadableRowAndTellsWhenSomethingWasNot)
{
    const auto good = nlohmann::json(row("a")).dump();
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
    const auto decoded = ActivityQueue::decode(ActivityQueue::encode({row("a", "u9"), row("b", std::nullopt)}));
    ASSERT_EQ(decoded.rows.size(), 2u);
    EXPECT_EQ(decoded.rows[0].userId, "u9");
    EXPECT_EQ(decoded.rows[1].userId, std::nullopt);
    const nlohmann::json wire = ActivityQueue::batch(decoded.rows, "u9").front();
    EXPECT_EQ(wire.size(), 13u); // the upload row has exactly the thirteen keys
    EXPECT_FALSE(wire.contains("user_id"));
}

TEST(ActivityQueueTest, AttemptCountsReadAsEmptyWhenTheFileIsNotAnObject)
{
    EXPECT_EQ(ActivityQueue::decodeAttempts(R"({"a":2,"b":"x"})"), (Attempts{{"a", 2}}));
    EXPECT_TRUE(ActivityQueue::decodeAttempts("[1]").empty());
    EXPECT_TRUE(ActivityQueue::decodeAttempts("nope").empty());
}
