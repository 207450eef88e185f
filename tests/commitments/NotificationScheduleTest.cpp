/*
 * Tests NotificationSchedule, which keeps pending requests and shown notices in one file. It
 * delivers each request through a callback at the start of its minute, or on wake from suspend.
 * make() builds a new schedule on the same file, so a second call acts as a program restart that
 * reads what the first one wrote. The test queue moves monotonic time with advanceBy, and moves
 * only the wall clock with shiftWall.
 */
#include "FakePowerEvents.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "TimeZoneGuard.h"
#include "commitments/NotificationSchedule.h"
#include "platform/AtomicFile.h"
#include "platform/RecordFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// The queue's clock starts at 2026-01-01 09:00:00 UTC.
class NotificationScheduleTest : public ::testing::Test {
protected:
    std::unique_ptr<NotificationSchedule> make()
    {
        // Each delivery appends the request's id, so tests check both order and count.
        return std::make_unique<NotificationSchedule>(queue, queue.clock(), power, file,
                                                      [this](const NotificationRequest& r) { delivered.push_back(r.id); });
    }
    // The trigger is a local day plus a minute of that day: 9 * 60 + 30 = 570 is 09:30.
    static NotificationRequest at(const char* id, const char* day, int minute)
    {
        return {id, "Pick it up", "Body", std::string("zelkor.pickup"), NotificationTrigger{day, minute}};
    }

    TestMainQueue queue;
    TimeZoneGuard zone{"UTC0"};
    FakePowerEvents power;
    TempFolder folder;
    std::filesystem::path file = folder / "notifications.json";
    std::vector<std::string> delivered;
};

TEST_F(NotificationScheduleTest, ARequestArrivesOnceAtTheStartOfItsMinute)
{
    auto schedule = make();
    // Starting at 09:00:12.5 checks that the timer aims at the minute's start, not at a whole
    // minute from now.
    queue.advanceBy(12.5s); // off the minute's start
    schedule->add(at("zelkor.pickup.c1", "2026-01-01", 9 * 60 + 30));
    schedule->add(at("zelkor.due.c2", "2026-01-01", 9 * 60 + 31));

    // 09:00:12.5 + 30min - 12.5s - 1s is 09:29:59, one second short; the next second reaches
    // 09:30:00 exactly.
    queue.advanceBy(30min - 12.5s - 1s);
    EXPECT_TRUE(delivered.empty());
    queue.advanceBy(1s);
    EXPECT_THAT(delivered, ElementsAre("zelkor.pickup.c1"));
    queue.advanceBy(10min);
    EXPECT_THAT(delivered, ElementsAre("zelkor.pickup.c1", "zelkor.due.c2"));
    EXPECT_TRUE(schedule->pendingIds().empty());
}

TEST_F(NotificationScheduleTest, TheSameIdReplacesThePendingRequestAndRemovalForgetsIt)
{
    auto schedule = make();
    schedule->add(at("zelkor.pickup.c1", "2026-01-01", 9 * 60 + 10));
    // Re-adding "zelkor.pickup.c1" moves it to 09:20 but keeps its place ahead of "zelkor.due.c2"
    // in pendingIds.
    schedule->add(at("zelkor.pickup.c1", "2026-01-01", 9 * 60 + 20));
    schedule->add(at("zelkor.due.c2", "2026-01-01", 9 * 60 + 5));
    EXPECT_THAT(schedule->pendingIds(), ElementsAre("zelkor.pickup.c1", "zelkor.due.c2"));
    schedule->removePending({"zelkor.due.c2"});

    // 15 minutes passes the replaced 09:10 and the removed 09:05 with no delivery; 20 minutes
    // reaches 09:20.
    queue.advanceBy(15min);
    EXPECT_TRUE(delivered.empty());
    queue.advanceBy(5min);
    EXPECT_THAT(delivered, ElementsAre("zelkor.pickup.c1"));
}

TEST_F(NotificationScheduleTest, ARestartKeepsTheRequestAndDeliversItOnce)
{
    // The first schedule is a temporary and is gone after this line; the second must find the
    // request in the file.
    make()->add(at("zelkor.pickup.c1", "2026-01-01", 9 * 60 + 30));
    auto schedule = make();
    queue.runUntilIdle();
    EXPECT_THAT(schedule->pendingIds(), ElementsAre("zelkor.pickup.c1"));

    queue.advanceBy(2h);
    EXPECT_THAT(delivered, ElementsAre("zelkor.pickup.c1"));
    // The delivery was written to the file, so a fresh schedule has nothing left to send.
    schedule = make(); // and again: nothing is left to deliver
    queue.advanceBy(1h);
    EXPECT_THAT(delivered, ElementsAre("zelkor.pickup.c1"));
}

TEST_F(NotificationScheduleTest, AfterASuspendPastTheMinuteWakeDeliversOnceAndNeverAgain)
{
    auto schedule = make();
    schedule->add(at("zelkor.pickup.c1", "2026-01-01", 9 * 60 + 30));
    // Monotonic timers do not move, so only the wake can notice that 09:30 passed.
    queue.shiftWall(2h + 30min); // asleep: the wall moves, the timers do not
    power.wake();
    EXPECT_THAT(delivered, ElementsAre("zelkor.pickup.c1"));
    queue.advanceBy(5min);
    // A second wake after delivery must not repeat it.
    power.wake();
    EXPECT_THAT(delivered, ElementsAre("zelkor.pickup.c1"));
}

TEST_F(NotificationScheduleTest, ARequestWhoseDayHasPassedIsDroppedAndOneForTomorrowWaits)
{
    {
        auto schedule = make();
        schedule->add(at("zelkor.morning", "2026-01-01", 8 * 60)); // earlier today: overdue, delivered
        // Yesterday's request is dropped rather than delivered late, unlike the earlier-today one
        // above.
        schedule->add(at("zelkor.pickup.old", "2025-12-31", 23 * 60 + 59));
        schedule->add(at("zelkor.due.next", "2026-01-02", 9 * 60));
    }
    auto schedule = make();
    queue.runUntilIdle();
    EXPECT_THAT(delivered, ElementsAre("zelkor.morning"));
    EXPECT_THAT(schedule->pendingIds(), ElementsAre("zelkor.due.next"));

    // 09:00 + 23h on the wall is 08:00 the next day; 59 minutes more is 08:59, and one more
    // reaches the 09:00 trigger.
    queue.shiftWall(23h); // 08:00 the next day
    queue.advanceBy(59min);
    EXPECT_THAT(delivered, ElementsAre("zelkor.morning"));
    queue.advanceBy(1min);
    EXPECT_THAT(delivered, ElementsAre("zelkor.morning", "zelkor.due.next"));
}

TEST_F(NotificationScheduleTest, TheFileIsUserOnlyAndADamagedOneIsSetAside)
{
    // "id" is a number instead of a string, so the file fails to decode and the schedule starts
    // empty.
    ASSERT_TRUE(AtomicFile::write(file, "{\"pending\": [{\"id\": 7}]}"));
    auto schedule = make();
    queue.runUntilIdle();
    EXPECT_TRUE(schedule->pendingIds().empty());

    schedule->add(at("zelkor.next", "2026-01-01", 10 * 60));
    schedule->setShown({"zelkor.due.c1", 41, ":1.7", "bus-a"});
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    int corrupt = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        // The damaged file must have been moved aside once under a "notifications.json.corrupt-"
        // name, not deleted or copied twice.
        corrupt += entry.path().filename().string().starts_with("notifications.json.corrupt-");
    }
    EXPECT_EQ(corrupt, 1);

    // A fresh schedule must read back both the pending request and the shown notice with its
    // server and bus.
    auto reread = make();
    EXPECT_THAT(reread->pendingIds(), ElementsAre("zelkor.next"));
    ASSERT_NE(reread->shownByServerId(":1.7", 41), nullptr);
    EXPECT_EQ(reread->shownByServerId(":1.7", 41)->id, "zelkor.due.c1");
    // Same bus but another server name, so the notice shown by ":1.7" is forgotten.
    reread->keepShownOnlyFrom(":1.9", "bus-a"); // the server was replaced
    EXPECT_TRUE(reread->shownIds().empty());
}

TEST_F(NotificationScheduleTest, RecordsOutOfRangeDoNotDecode)
{
    // A minute of 1440, one past the day's last; a day that is not a date; a server id of 2^32,
    // one more than any 32-bit unsigned value; and a server id of 0.
    const char* bad[] = {
        R"({"pending":[{"id":"a","title":"t","body":"b","day":"2026-01-01","minute":1440}],"shown":[]})",
        R"({"pending":[{"id":"a","title":"t","body":"b","day":"tomorrow","minute":10}],"shown":[]})",
        R"({"pending":[],"shown":[{"id":"a","serverId":4294967296,"server":":1.2","bus":"x"}]})",
        R"({"pending":[],"shown":[{"id":"a","serverId":0,"server":":1.2","bus":"x"}]})",
    };
    for (const char* text : bad) EXPECT_FALSE(RecordFile::decode<NotificationSchedule::Record>(text)) << text;
}
