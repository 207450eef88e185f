#include "StoredActivityQueue.h"
#include "TempFolder.h"
#include "platform/AtomicFile.h"
#include "sensing/ActivityJournal.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

QueuedActivity row(const std::string& id, std::optional<std::string> user = "u1") { return queuedActivity(id, std::move(user)); }

std::vector<std::string> ids(const ActivityQueue::State& state)
{
    std::vector<std::string> out;
    for (const auto& r : state.rows) out.push_back(r.event.ext_id);
    return out;
}

const WallTime kNow{std::chrono::sys_days{std::chrono::year{2026} / 3 / 1}};

} // namespace

class ActivityJournalTest : public ::testing::Test {
protected:
    std::size_t lines() const
    {
        const auto text = AtomicFile::read(folder / ActivityJournal::kFileName).value_or("");
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    std::vector<std::string> setAside(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().rfind(name + ".corrupt-", 0) == 0) out.push_back(AtomicFile::read(entry.path()).value_or(""));
        return out;
    }

    TempFolder folder;
};

TEST_F(ActivityJournalTest, ChangesAreAppendedOneLineEachAndTheFileRewrittenNowAndThen)
{
    ActivityJournal journal(folder.path(), 4);
    EXPECT_TRUE(journal.open(kNow).rows.empty());
    for (const char* id : {"a", "b", "c"}) journal.record(ActivityQueue::Change{.add = row(id)});
    EXPECT_EQ(lines(), 3u);
    journal.record(ActivityQueue::Change{.remove = {"a", "b"}}); // the fourth change rewrites the file
    EXPECT_EQ(lines(), 1u);
    journal.record(ActivityQueue::Change{.add = row("d"), .overflow = {{"u1", 2}}});
    EXPECT_EQ(lines(), 2u);

    const auto stored = storedActivityQueue(folder.path());
    EXPECT_EQ(ids(stored), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(stored.overflow.at("u1"), 2);
    ActivityJournal again(folder.path());
    EXPECT_EQ(ids(again.open(kNow)), (std::vector<std::string>{"c", "d"}));
}

TEST_F(ActivityJournalTest, AJournalThatDoesNotReadWholeIsSetAsideAndItsWholeLinesKept)
{
    const std::string whole = ActivityQueue::encodeLine(ActivityQueue::Change{.add = row("kept")}) + "\n";
    const std::string torn = whole + R"({"add":{"ext_id":"lo)"; // the program stopped mid-append
    ASSERT_TRUE(AtomicFile::write(folder / ActivityJournal::kFileName, torn));
    ActivityJournal journal(folder.path());
    EXPECT_EQ(ids(journal.open(kNow)), std::vector<std::string>{"kept"});
    journal.record(ActivityQueue::Change{.add = row("new")});
    EXPECT_EQ(storedActivityIds(folder.path()), (std::vector<std::string>{"kept", "new"}));
    EXPECT_EQ(setAside(ActivityJournal::kFileName), std::vector<std::string>{torn});
}

TEST_F(ActivityJournalTest, AnEarlierVersionsFilesAreCarriedOverThenRemoved)
{
    ASSERT_TRUE(AtomicFile::write(folder / "pending.json", ActivityQueue::encode({row("a"), row("b", "u2")})));
    ASSERT_TRUE(AtomicFile::write(folder / "attempts.json", R"({"a":2,"gone":1})"));
    ASSERT_TRUE(AtomicFile::write(folder / "pending-overflow.json", R"({"u2":3})"));
    ActivityJournal journal(folder.path());
    const auto state = journal.open(kNow);
    EXPECT_EQ(ids(state), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(state.attempts, (ActivityQueue::Attempts{{"a", 2}}));
    EXPECT_EQ(state.overflow, (std::map<std::string, std::int64_t>{{"u2", 3}}));
    for (const char* name : {"pending.json", "attempts.json", "pending-overflow.json"})
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    const auto stored = storedActivityQueue(folder.path());
    EXPECT_EQ(ids(stored), ids(state));
    EXPECT_EQ(stored.attempts, state.attempts);
    EXPECT_EQ(stored.overflow, state.overflow);
}

TEST_F(ActivityJournalTest, FilesLeftByAnInterruptedCarryOverAreRemovedOnlyWhenTheyReadWhole)
{
    ASSERT_TRUE(AtomicFile::write(folder / ActivityJournal::kFileName, ActivityQueue::snapshot({{row("a")}, {}, {}})));
    ASSERT_TRUE(AtomicFile::write(folder / "pending.json", ActivityQueue::encode({row("a")})));
    ASSERT_TRUE(AtomicFile::write(folder / "attempts.json", "{not json"));
    ActivityJournal journal(folder.path());
    EXPECT_EQ(ids(journal.open(kNow)), std::vector<std::string>{"a"}) << "the journal holds the queue; old rows are not added twice";
    EXPECT_FALSE(std::filesystem::exists(folder / "pending.json"));
    EXPECT_TRUE(std::filesystem::exists(folder / "attempts.json"));
}

TEST_F(ActivityJournalTest, WithoutAFolderNothingIsWritten)
{
    ActivityJournal journal{std::filesystem::path()};
    EXPECT_TRUE(journal.open(kNow).rows.empty());
    journal.record(ActivityQueue::Change{.add = row("a")});
    EXPECT_FALSE(std::filesystem::exists(ActivityJournal::kFileName));
}
