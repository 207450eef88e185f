#include "FakeKeychain.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "platform/AtomicFile.h"
#include "sensing/ActivityUploadQueue.h"
#include "store/RecordFile.h"
#include "store/SessionStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

QueuedActivity row(const std::string& id, std::optional<std::string> user = "u1")
{
    QueuedActivity r;
    r.event = {id, "mac", "2026-01-01T09:00:00.000Z", "2026-01-01T09:01:00.000Z"};
    r.userId = std::move(user);
    return r;
}

} // namespace

class ActivityUploadQueueTest : public ::testing::Test {
protected:
    std::vector<QueuedActivity> onDisk()
    {
        return ActivityQueue::decode(AtomicFile::read(folder / "pending.json").value_or("[]")).rows;
    }

    TestMainQueue queue;
    TempFolder folder;
    FakeKeychain keychain;
    SessionStore store{"auth-session", folder.path(), keychain, queue.clock()};
    int flushes = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> losses;
    ActivityUploadQueue uploads{store, queue.clock(),
                                {[this] { ++flushes; }, [this](std::int64_t o, std::int64_t d) { losses.emplace_back(o, d); }}};
};

TEST_F(ActivityUploadQueueTest, AQueuedRowIsWrittenCountedAndAnUploadTried)
{
    uploads.enqueue(row("a"));
    uploads.enqueue(row("b", "u2"));
    EXPECT_EQ(onDisk().size(), 2u);
    EXPECT_EQ(store.pendingCountCache(), 2);
    EXPECT_EQ(flushes, 2);
    const auto batch = uploads.takeBatch("u2");
    ASSERT_EQ(batch.rows.size(), 1u); // only the signed-in account's rows
    EXPECT_EQ(batch.attempted, std::set<std::string>{"b"});
}

TEST_F(ActivityUploadQueueTest, AnUnreadableQueueIsSetAsideWithItsReadableRowsKept)
{
    const std::string good = nlohmann::json(row("kept")).dump();
    ASSERT_TRUE(AtomicFile::write(folder / "pending.json", "[" + good + R"(,{"ext_id":3}])"));
    uploads.enqueue(row("new"));
    std::vector<std::string> ids;
    for (const auto& r : onDisk()) ids.push_back(r.event.ext_id);
    EXPECT_EQ(ids, (std::vector<std::string>{"kept", "new"}));
    int asideFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename().string().rfind("pending.json.corrupt-", 0) == 0) ++asideFiles;
    }
    EXPECT_EQ(asideFiles, 1);
}

TEST_F(ActivityUploadQueueTest, AQueueThatCannotBeSetAsideIsNeitherWrittenOverNorLost)
{
    const std::string damaged = "[" + nlohmann::json(row("kept")).dump() + ",{\"ext_id\":3}]";
    ASSERT_TRUE(AtomicFile::write(folder / "pending.json", damaged));
    // Every name the damaged file could be set aside under is taken; a probe
    // file set aside at the same time tells the name's time stamp.
    ASSERT_TRUE(AtomicFile::write(folder / "probe", "x"));
    ASSERT_TRUE(RecordFile::setAside(folder / "probe", queue.clock().now()));
    std::string base;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename().string().rfind("probe.", 0) == 0) base = "pending.json" + entry.path().extension().string();
    for (int n = 1; n <= 100; ++n)
        ASSERT_TRUE(AtomicFile::write(folder / (n == 1 ? base : base + "-" + std::to_string(n)), "taken"));

    uploads.enqueue(row("new"));
    uploads.enqueue(row("newer"));
    EXPECT_EQ(AtomicFile::read(folder / "pending.json"), damaged);
    EXPECT_EQ(store.pendingCountCache(), 3);
    const auto batch = uploads.takeBatch("u1");
    EXPECT_EQ(batch.attempted, (std::set<std::string>{"kept", "new", "newer"}));
    uploads.settle("u1", batch.attempted, {"kept"}, true);
    EXPECT_EQ(uploads.takeBatch("u1").attempted, (std::set<std::string>{"new", "newer"}));
    EXPECT_EQ(AtomicFile::read(folder / "pending.json"), damaged);
}

TEST_F(ActivityUploadQueueTest, RowsLostToTheCapAreStillReportedAfterAQuit)
{
    std::vector<QueuedActivity> full;
    for (int i = 0; i < 2000; ++i) full.push_back(row("old" + std::to_string(i)));
    ASSERT_TRUE(AtomicFile::write(folder / "pending.json", ActivityQueue::encode(full)));
    {
        ActivityUploadQueue beforeQuit{store, queue.clock(), {}};
        beforeQuit.enqueue(row("n1"));
    }
    const auto batch = uploads.takeBatch("u1");
    uploads.settle("u1", batch.attempted, batch.attempted, true);
    EXPECT_EQ(losses, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 0}}));
}

TEST_F(ActivityUploadQueueTest, RowsLostToTheCapAreReportedOnceForTheirAccount)
{
    std::vector<QueuedActivity> full;
    for (int i = 0; i < 2000; ++i) full.push_back(row("old" + std::to_string(i), i == 0 ? "u2" : "u1"));
    ASSERT_TRUE(AtomicFile::write(folder / "pending.json", ActivityQueue::encode(full)));
    uploads.enqueue(row("n1"));
    uploads.enqueue(row("n2"));
    EXPECT_EQ(onDisk().size(), 2000u);
    EXPECT_EQ(onDisk().front().event.ext_id, "old2");
    EXPECT_TRUE(losses.empty()); // nothing reported until the backend answers

    auto batch = uploads.takeBatch("u1");
    uploads.settle("u1", batch.attempted, {}, false); // offline
    EXPECT_TRUE(losses.empty());
    batch = uploads.takeBatch("u1");
    uploads.settle("u1", batch.attempted, batch.attempted, true);
    EXPECT_EQ(losses, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 0}})); // u2's loss is u2's to report
    uploads.settle("u1", {}, {}, true);
    EXPECT_EQ(losses.size(), 1u);
    uploads.settle("u2", {}, {}, true);
    EXPECT_EQ(losses.back(), (std::pair<std::int64_t, std::int64_t>{1, 0}));
}

TEST_F(ActivityUploadQueueTest, TheFifthFailedUploadDropsARowAndReportsIt)
{
    uploads.enqueue(row("a"));
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const auto batch = uploads.takeBatch("u1");
        uploads.enqueue(row("late" + std::to_string(attempt))); // queued while the upload ran
        uploads.settle("u1", batch.attempted, {}, false);
    }
    const auto left = onDisk();
    ASSERT_EQ(left.size(), 5u);
    EXPECT_EQ(left.front().event.ext_id, "late1");
    EXPECT_EQ(losses, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 1}}));
    const auto attempts = ActivityQueue::decodeAttempts(AtomicFile::read(folder / "attempts.json").value_or(""));
    EXPECT_FALSE(attempts.count("a"));
    EXPECT_EQ(attempts.at("late1"), 4);
}

TEST_F(ActivityUploadQueueTest, UnreadableAttemptCountsAreKeptBesideTheNewOnes)
{
    ASSERT_TRUE(AtomicFile::write(folder / "attempts.json", R"({"a": 3,})"));
    uploads.enqueue(row("a"));
    uploads.settle("u1", uploads.takeBatch("u1").attempted, {}, false);
    EXPECT_EQ(ActivityQueue::decodeAttempts(AtomicFile::read(folder / "attempts.json").value_or("")).at("a"), 1);
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename().string().rfind("attempts.json.corrupt-", 0) == 0) kept.push_back(AtomicFile::read(entry.path()).value_or(""));
    }
    EXPECT_EQ(kept, std::vector<std::string>{R"({"a": 3,})"});
}
