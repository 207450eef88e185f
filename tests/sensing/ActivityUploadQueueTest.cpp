#include "FakeKeychain.h"
#include "InlineSerialQueue.h"
#include "StoredActivityQueue.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "platform/AtomicFile.h"
#include "platform/RecordFile.h"
#include "sensing/ActivityUploadQueue.h"
#include "store/SessionStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

QueuedActivity uploadRow(const std::string& id, std::optional<std::string> user = "u1") { return queuedActivity(id, std::move(user)); }

// The queue file of an earlier version, full: old0 .. old1999.
std::string fullOldQueue(const std::function<std::string(int)>& userOf)
{
    ActivityQueue::Rows full;
    for (int i = 0; i < 2000; ++i) full.push_back(uploadRow("old" + std::to_string(i), userOf(i)));
    return ActivityQueue::encode(full);
}

} // namespace

class ActivityUploadQueueTest : public ::testing::Test {
protected:
    // The queue as the program makes it, once its file has been read.
    ActivityUploadQueue& open()
    {
        uploads.emplace(store, queue.clock(), queue, files,
            ActivityUploadQueue::Hooks{[this] { ++flushes; }, [this](std::int64_t o, std::int64_t d) { losses.emplace_back(o, d); }});
        queue.runUntilIdle();
        return *uploads;
    }
    std::vector<std::string> onDisk() const { return storedActivityIds(folder.path()); }
    int setAsideCount(const std::string& name) const
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().rfind(name + ".corrupt-", 0) == 0) ++count;
        return count;
    }

    TestMainQueue queue;
    InlineSerialQueue files;
    TempFolder folder;
    FakeKeychain keychain;
    SessionStore store{"auth-session", folder.path(), keychain, queue.clock()};
    int flushes = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> losses;
    std::optional<ActivityUploadQueue> uploads;
};

TEST_F(ActivityUploadQueueTest, AQueuedRowIsWrittenCountedAndAnUploadTried)
{
    auto& uploads = open();
    uploads.enqueue(uploadRow("a"));
    uploads.enqueue(uploadRow("b", "u2"));
    EXPECT_EQ(onDisk(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(store.pendingCountCache(), 2);
    EXPECT_EQ(flushes, 2);
    const auto batch = uploads.takeBatch("u2");
    ASSERT_EQ(batch.rows.size(), 1u); // only the signed-in account's rows
    EXPECT_EQ(batch.attempted, std::set<std::string>{"b"});
}

TEST_F(ActivityUploadQueueTest, RowsQueuedBeforeTheFileIsReadFollowTheStoredOnes)
{
    ASSERT_TRUE(AtomicFile::write(folder / "pending.json", ActivityQueue::encode({uploadRow("stored")})));
    uploads.emplace(store, queue.clock(), queue, files, ActivityUploadQueue::Hooks{[this] { ++flushes; }, nullptr});
    uploads->enqueue(uploadRow("early"));
    EXPECT_TRUE(uploads->takeBatch("u1").rows.empty()) << "the stored rows go first";
    queue.runUntilIdle();
    EXPECT_EQ(flushes, 2) << "the read answers with an upload";
    EXPECT_EQ(uploads->takeBatch("u1").attempted, (std::set<std::string>{"stored", "early"}));
    EXPECT_EQ(onDisk(), (std::vector<std::string>{"stored", "early"}));
    EXPECT_EQ(store.pendingCountCache(), 2);
}

TEST_F(ActivityUploadQueueTest, AnUnreadableQueueIsSetAsideWithItsReadableRowsKept)
{
    const std::string good = nlohmann::json(uploadRow("kept")).dump();
    ASSERT_TRUE(AtomicFile::write(folder / "pending.json", "[" + good + R"(,{"ext_id":3}])"));
    open().enqueue(uploadRow("new"));
    EXPECT_EQ(onDisk(), (std::vector<std::string>{"kept", "new"}));
    EXPECT_EQ(setAsideCount("pending.json"), 1);
}

TEST_F(ActivityUploadQueueTest, AQueueThatCannotBeSetAsideIsNeitherWrittenOverNorLost)
{
    const std::string damaged = "[" + nlohmann::json(uploadRow("kept")).dump() + ",{\"ext_id\":3}]";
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

    auto& uploads = open();
    uploads.enqueue(uploadRow("new"));
    uploads.enqueue(uploadRow("newer"));
    EXPECT_EQ(AtomicFile::read(folder / "pending.json"), damaged);
    EXPECT_EQ(store.pendingCountCache(), 3);
    const auto batch = uploads.takeBatch("u1");
    EXPECT_EQ(batch.attempted, (std::set<std::string>{"kept", "new", "newer"}));
    uploads.settle("u1", batch.attempted, {"kept"}, true);
    EXPECT_EQ(uploads.takeBatch("u1").attempted, (std::set<std::string>{"new", "newer"}));
    EXPECT_EQ(AtomicFile::read(folder / "pending.json"), damaged);
    EXPECT_FALSE(std::filesystem::exists(folder / ActivityJournal::kFileName)) << "nothing is written beside it either";
}

TEST_F(ActivityUploadQueueTest, RowsLostToTheCapAreStillReportedAfterAQuit)
{
    ASSERT_TRUE(AtomicFile::write(folder / "pending.json", fullOldQueue([](int) { return "u1"; })));
    {
        ActivityUploadQueue beforeQuit{store, queue.clock(), queue, files, {}};
        queue.runUntilIdle();
        beforeQuit.enqueue(uploadRow("n1"));
    }
    auto& uploads = open();
    const auto batch = uploads.takeBatch("u1");
    uploads.settle("u1", batch.attempted, batch.attempted, true);
    EXPECT_EQ(losses, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 0}}));
}

TEST_F(ActivityUploadQueueTest, RowsLostToTheCapAreReportedOnceForTheirAccount)
{
    ASSERT_TRUE(AtomicFile::write(folder / "pending.json", fullOldQueue([](int i) { return i == 0 ? "u2" : "u1"; })));
    auto& uploads = open();
    uploads.enqueue(uploadRow("n1"));
    uploads.enqueue(uploadRow("n2"));
    const auto stored = onDisk();
    EXPECT_EQ(stored.size(), 2000u);
    EXPECT_EQ(stored.front(), "old2");
    EXPECT_EQ(stored.back(), "n2");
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
    EXPECT_TRUE(storedActivityQueue(folder.path()).overflow.empty()) << "reported losses are forgotten on disk too";
}

TEST_F(ActivityUploadQueueTest, TheFifthFailedUploadDropsARowAndReportsIt)
{
    auto& uploads = open();
    uploads.enqueue(uploadRow("a"));
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const auto batch = uploads.takeBatch("u1");
        uploads.enqueue(uploadRow("late" + std::to_string(attempt))); // queued while the upload ran
        uploads.settle("u1", batch.attempted, {}, false);
    }
    const auto left = storedActivityQueue(folder.path());
    ASSERT_EQ(left.rows.size(), 5u);
    EXPECT_EQ(left.rows.front().event.ext_id, "late1");
    EXPECT_EQ(losses, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 1}}));
    EXPECT_FALSE(left.attempts.count("a"));
    EXPECT_EQ(left.attempts.at("late1"), 4);
}

TEST_F(ActivityUploadQueueTest, UnreadableAttemptCountsAreKeptBesideTheNewOnes)
{
    ASSERT_TRUE(AtomicFile::write(folder / "attempts.json", R"({"a": 3,})"));
    ASSERT_TRUE(AtomicFile::write(folder / "pending.json", ActivityQueue::encode({uploadRow("a")})));
    auto& uploads = open();
    uploads.settle("u1", uploads.takeBatch("u1").attempted, {}, false);
    EXPECT_EQ(storedActivityQueue(folder.path()).attempts.at("a"), 1);
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename().string().rfind("attempts.json.corrupt-", 0) == 0) kept.push_back(AtomicFile::read(entry.path()).value_or(""));
    }
    EXPECT_EQ(kept, std::vector<std::string>{R"({"a": 3,})"});
}
