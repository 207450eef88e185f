/*
 * Exercises DueReminders on the shared fixture. It covers arming reminders from the upcoming list,
 * sweeping leftover requests, waiting for permission, the notifications switch and the in-app
 * announcement of a planned start. Tests set upcoming, active, busy and coachOpen, call arm or
 * checkSchedule, and then compare the pending due requests or the announce steps.
 */
#include "DailyLoopFixture.h"

using namespace std::chrono_literals;

class DueRemindersTest : public DailyLoopFixture {
protected:
    // Lists pending due requests as id@minute, where minute is the trigger's minute of the day:
    // 9:30 is 570.
    std::vector<std::string> pendingDue() const
    {
        std::vector<std::string> ids;
        for (const auto& r : center.pending)
            if (r.id.starts_with("zelkor.due.")) ids.push_back(r.id + "@" + std::to_string(r.trigger->minute));
        return ids;
    }
};

TEST_F(DueRemindersTest, SchedulesWhatThePlanWantsAndOnlyWhatChanged)
{
    upcoming = {{"c1", " Essay ", "9:30"}, {"c2", "Slides", "14:00"}};
    // The queue is drained after the first arm so any posted work lands before the centre is read.
    reminders->arm(false);
    queue.runUntilIdle();
    EXPECT_EQ(pendingDue(), (std::vector<std::string>{"zelkor.due.c1@570", "zelkor.due.c2@840"}));
    EXPECT_EQ(center.pending.front().title, "Essay");
    EXPECT_EQ(center.pending.front().body, "Planned for 9:30 AM.");
    // The add count is kept so that a second arm with the same plan can be shown to send nothing.
    const auto adds = center.added.size();
    reminders->arm(false);
    EXPECT_EQ(center.added.size(), adds); // nothing changed, nothing sent

    // 14:00 moves to 15:00; c1 leaves the plan, and its shown one goes too.
    center.deliver("zelkor.due.c1");
    // Moving c2 to 15:00 replaces its request, now at minute 900.
    upcoming = {{"c2", "Slides", "15:00"}};
    reminders->arm(false);
    EXPECT_EQ(pendingDue(), (std::vector<std::string>{"zelkor.due.c2@900"}));
    EXPECT_TRUE(center.shown.empty());

    // The running commitment gets none; back when its session ends.
    active = session("s2", "c2", "active");
    reminders->arm(false);
    EXPECT_TRUE(pendingDue().empty());
    active.reset();
    reminders->arm(false);
    EXPECT_EQ(pendingDue(), (std::vector<std::string>{"zelkor.due.c2@900"}));
}

TEST_F(DueRemindersTest, TheFirstArmSweepsLeftoversOfAnEarlierRun)
{
    // A due request at 20:00 left over from before, outside the new plan.
    center.add({"zelkor.due.old", "Old", "Planned for 8:00 PM.", std::nullopt, NotificationTrigger{"2026-03-04", 1200}});
    upcoming = {{"c1", "Essay", "9:30"}};
    reminders->arm(false);
    queue.runUntilIdle();
    EXPECT_EQ(pendingDue(), (std::vector<std::string>{"zelkor.due.c1@570"}));
}

TEST_F(DueRemindersTest, RemindersRefusedForWantOfPermissionAreArmedOnceGranted)
{
    // Without permission nothing is recorded as armed. The arm after permission is granted
    // therefore sees a change and schedules, though the plan is the same.
    center.status = NotificationCenter::Authorization::notDetermined;
    notifier->refreshAuthorization();
    queue.runUntilIdle();
    ASSERT_FALSE(notifier->authorized());
    upcoming = {{"c1", "Essay", "9:30"}};
    reminders->arm(false);
    EXPECT_TRUE(pendingDue().empty());
    EXPECT_TRUE(reminders->armed().empty());

    center.status = NotificationCenter::Authorization::authorized;
    notifier->refreshAuthorization();
    queue.runUntilIdle();
    reminders->arm(false); // the plan did not change, yet it is scheduled now
    EXPECT_EQ(pendingDue(), (std::vector<std::string>{"zelkor.due.c1@570"}));
}

TEST_F(DueRemindersTest, TheSwitchClearsAndRestoresEverything)
{
    upcoming = {{"c1", "Essay", "9:30"}};
    reminders->arm(false);
    // A pickup ask and a next-ask booking also exist, so the switch is shown clearing more than
    // the due reminders.
    pickups->considerPickup("c2", at(9, 0), "Slides", std::nullopt);
    loop->chooseNextAsk(at(9, 0, 0, 5));
    ASSERT_TRUE(pending("zelkor.next"));
    queue.runUntilIdle();

    // Switching off persists the choice, empties every pending request and ends with a panel
    // refresh.
    reminders->setNotifications(false);
    queue.runUntilIdle();
    EXPECT_FALSE(store.notificationsEnabled());
    EXPECT_TRUE(center.pending.empty());
    EXPECT_EQ(steps.back(), "panel");

    // Switching back on re-arms the due reminder and refreshes the loop, the second day read after
    // the booking's.
    reminders->setNotifications(true);
    queue.runUntilIdle();
    EXPECT_TRUE(store.notificationsEnabled());
    EXPECT_EQ(pendingDue(), (std::vector<std::string>{"zelkor.due.c1@570"}));
    EXPECT_EQ(dayReads.size(), 2u); // the booking and the switch on each refreshed the loop
}

TEST_F(DueRemindersTest, AnnouncesAPlannedStartWithinItsTwentyMinutesOnce)
{
    // Two planned starts five minutes apart.
    upcoming = {{"c1", "Essay", "14:00"}, {"c2", "Slides", "14:05"}};
    queue.setWallTime(at(13, 59));
    reminders->checkSchedule();
    EXPECT_TRUE(steps.empty());

    busy = true; // a session, a drift card or the block: nothing, nothing recorded
    queue.setWallTime(at(14, 0));
    reminders->checkSchedule();
    EXPECT_TRUE(steps.empty());
    // A busy check stores no schedule state, so the start can still be announced once the user is
    // free.
    EXPECT_FALSE(store.readSchedule());

    busy = false;
    // The first check announces c1 and opens the panel; the second is held back by the open panel.
    reminders->checkSchedule();
    reminders->checkSchedule(); // the coach panel is open now
    EXPECT_EQ(steps, std::vector<std::string>{"announce c1@14:00"});
    coachOpen = false;
    // At 14:10 both starts are inside their windows; c1 has already fired, so c2 is next.
    queue.setWallTime(at(14, 10));
    reminders->checkSchedule();
    coachOpen = false;
    reminders->checkSchedule();
    EXPECT_EQ(steps, (std::vector<std::string>{"announce c1@14:00", "announce c2@14:05"}));

    // A new planned time is a new announcement; past its window, none.
    upcoming = {{"c1", "Essay", "14:10"}};
    reminders->checkSchedule();
    EXPECT_EQ(steps.back(), "announce c1@14:10");
    coachOpen = false;
    upcoming = {{"c3", "Late", "14:00"}};
    // 14:21 is past the 20-minute window of a 14:00 start, so c3 is never announced.
    queue.setWallTime(at(14, 21));
    reminders->checkSchedule();
    EXPECT_EQ(steps.size(), 3u);
}
