/*
 * Tests Notifier against a FakeNotificationCenter: which ids may be scheduled, and how the
 * enabled, authorized and usable gates limit what reaches the centre. It also covers the
 * authorization flow, which changes only on the main queue, and how times are cut to the minute in
 * the local zone. The lookups that merge pending and shown ids are covered too. Most tests call
 * authorize() first, because scheduling is refused until the permission has been read.
 */
#include "FakeNotificationCenter.h"
#include "TestMainQueue.h"
#include "TimeZoneGuard.h"
#include "commitments/Notifier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Status = NotificationCenter::Authorization;

class NotifierTest : public ::testing::Test {
protected:
    // The permission as the centre reports it, read on the main queue.
    void authorize(Status status)
    {
        center.status = status;
        notifier->refreshAuthorization();
        queue.runUntilIdle();
    }
    std::vector<std::string> addedIds() const
    {
        std::vector<std::string> ids;
        for (const auto& r : center.added) ids.push_back(r.id);
        return ids;
    }

    TestMainQueue queue;
    TimeZoneGuard zone{"UTC0"};
    FakeNotificationCenter center;
    std::shared_ptr<Notifier> notifier = std::make_shared<Notifier>(queue, center);
    // 10:00 UTC on 2026-01-01, an hour after the queue clock's start.
    WallTime ten = sys_days{year{2026} / January / 1} + hours{10};
};

TEST_F(NotifierTest, OnlyTheFixedIdsAndPrefixedIdsWithSomethingAfterThePrefixAreSchedulable)
{
    struct Case {
        const char* id;
        bool schedulable;
    };
    // Exactly five cases are schedulable: the three fixed ids, plus "zelkor.due." and
    // "zelkor.pickup." each with something after the prefix.
    const Case cases[] = {
        {"zelkor.morning", true},        {"zelkor.evening", true},    {"zelkor.next", true},
        {"zelkor.due.c1", true},         {"zelkor.pickup.c1", true},  {"zelkor.due.", false},
        {"zelkor.pickup.", false},       {"zelkor.pickup", false},    {"zelkor.pickupc1", false},
        {"zelkor.next.tomorrow", false}, {"zelkor.morning2", false},  {"Zelkor.next", false},
        {"overtime-s1", false},          {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Notifier::isSchedulable(c.id), c.schedulable) << c.id;

    authorize(Status::authorized);
    // Each id is passed to schedule(), and the five schedulable ones are the only ones that reach
    // the centre.
    for (const auto& c : cases) notifier->schedule(c.id, "T", "B", ten);
    EXPECT_EQ(center.pending.size(), 5u);
}

TEST_F(NotifierTest, TheGatesDecideWhatReachesTheCentre)
{
    struct Case {
        const char* name;
        bool enabled, authorized, usable;
        bool schedules, posts, postsAxDegraded, cancels;
    };
    // Switched off still lets the "ax-degraded" post and cancels through. Not authorized still
    // cancels. An unusable centre gets nothing at all.
    const Case cases[] = {
        {"all open", true, true, true, true, true, true, true},
        {"switched off", false, true, true, false, false, true, true},
        {"not authorized", true, false, true, false, false, false, true},
        {"no centre", true, true, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        FakeNotificationCenter centre;
        centre.isUsable = c.usable;
        centre.status = c.authorized ? Status::authorized : Status::denied;
        auto subject = std::make_shared<Notifier>(queue, centre);
        subject->setEnabled(c.enabled);
        subject->refreshAuthorization();
        queue.runUntilIdle();

        subject->schedule("zelkor.morning", "Morning", "Plan the day", ten);
        subject->post("block-started", "Block", "On");
        subject->post("ax-degraded", "Access lost", "Sensing stopped");
        subject->cancel({"zelkor.due.c1"});

        EXPECT_EQ(centre.pending.size() == 1, c.schedules) << c.name;
        EXPECT_EQ(std::ranges::count(centre.shown, "block-started") == 1, c.posts) << c.name;
        EXPECT_EQ(std::ranges::count(centre.shown, "ax-degraded") == 1, c.postsAxDegraded) << c.name;
        // A cancel counts only when it removes both the pending request and the delivered
        // notification.
        EXPECT_EQ(centre.removedPending.size() == 1 && centre.removedDelivered.size() == 1, c.cancels) << c.name;
        // Authorized requires a usable centre as well as the permission.
        EXPECT_EQ(subject->authorized(), c.authorized && c.usable) << c.name;
    }
}

TEST_F(NotifierTest, WithoutACentreNothingIsTouchedAndTheLookupsAnswerEmptyAtOnce)
{
    center.isUsable = false;
    // Built after isUsable is cleared, so it starts knowing it has no centre, unlike the fixture's
    // notifier.
    auto subject = std::make_shared<Notifier>(queue, center);
    subject->requestAuthorization();
    subject->registerCategories();
    queue.runUntilIdle();
    EXPECT_EQ(center.prompts, 0);
    EXPECT_TRUE(center.categories.empty());

    std::optional<std::vector<std::string>> pickups, due;
    subject->pickupIds([&](std::vector<std::string> ids) { pickups = ids; });
    subject->pendingDueIds([&](std::vector<std::string> ids) { due = ids; });
    // Both callbacks already ran without the queue being run, so the lookups answer at once.
    EXPECT_EQ(pickups, std::vector<std::string>{});
    EXPECT_EQ(due, std::vector<std::string>{});
}

TEST_F(NotifierTest, AuthorizationFollowsTheCentreAndPromptsOnlyWhenUndecided)
{
    struct Case {
        const char* name;
        Status status;
        bool prompts;
        bool authorized;
    };
    // Provisional counts as authorized. Only notDetermined makes the notifier prompt, and the
    // answer to that prompt decides the outcome.
    const Case cases[] = {
        {"authorized", Status::authorized, false, true},
        {"provisional", Status::provisional, false, true},
        {"denied", Status::denied, false, false},
        {"undecided, then granted", Status::notDetermined, true, true},
    };
    for (const auto& c : cases) {
        FakeNotificationCenter centre;
        centre.status = c.status;
        auto subject = std::make_shared<Notifier>(queue, centre);
        subject->requestAuthorization();
        EXPECT_FALSE(subject->authorized()) << c.name << ": changes only on the main queue";
        queue.runUntilIdle();
        EXPECT_EQ(centre.prompts, c.prompts ? 1 : 0) << c.name;
        if (c.prompts) {
            centre.answerPrompt(true);
            queue.runUntilIdle();
        }
        EXPECT_EQ(subject->authorized(), c.authorized) << c.name;

        // A refresh only reads the status, so the prompt count stays where it was.
        subject->refreshAuthorization(); // never asks
        queue.runUntilIdle();
        EXPECT_EQ(centre.prompts, c.prompts ? 1 : 0) << c.name;
    }
}

TEST_F(NotifierTest, ScheduleDropsTheSecondsInTheLocalZoneAndOneIdKeepsOneRequest)
{
    // A zone at +05:30 for this test only, so 09:30:45Z is 15:00:45 local and the seconds are
    // dropped to minute 15 * 60.
    TimeZoneGuard india{"<+0530>-5:30"};
    authorize(Status::authorized);
    const WallTime at = sys_days{year{2026} / January / 1} + hours{9} + minutes{30} + seconds{45};
    notifier->schedule("zelkor.pickup.c1", "Pick up", "first", at, "zelkor.pickup");
    // 07:30:45Z is 13:00:45 local, minute 13 * 60. The same id replaces the first request, and no
    // category is passed, so the pending one has none.
    notifier->schedule("zelkor.pickup.c1", "Pick up", "second", at - hours{2}); // already past: handed over as is

    ASSERT_EQ(center.pending.size(), 1u);
    const auto& request = center.pending.front();
    EXPECT_EQ(request.body, "second");
    EXPECT_EQ(request.category, std::nullopt);
    EXPECT_EQ(request.trigger, (NotificationTrigger{"2026-01-01", 13 * 60}));
    // center.added keeps every add, so its first entry still shows the first call's trigger and
    // category.
    EXPECT_EQ(center.added.front().trigger, (NotificationTrigger{"2026-01-01", 15 * 60})); // 09:30:45Z is 15:00:45 here
    EXPECT_EQ(center.added.front().category, "zelkor.pickup");
}

TEST_F(NotifierTest, PickupIdsJoinPendingAndShownOnceEachOnTheMainQueue)
{
    authorize(Status::authorized);
    for (const char* id : {"zelkor.pickup.c1", "zelkor.pickup.c2", "zelkor.due.c3"}) notifier->schedule(id, "T", "B", ten);
    // "zelkor.pickup." has nothing after the prefix and "zelkor.morning" is not a pick-up, so
    // neither counts. "zelkor.pickup.c1" is both pending and shown, yet is listed once.
    center.shown = {"zelkor.pickup.c1", "zelkor.pickup.c4", "zelkor.pickup.", "zelkor.morning"};

    std::optional<std::vector<std::string>> ids;
    notifier->pickupIds([&](std::vector<std::string> got) { ids = got; });
    // The callback has not run yet; the answer only arrives when the queue runs.
    EXPECT_FALSE(ids);
    queue.runUntilIdle();
    ASSERT_TRUE(ids);
    EXPECT_THAT(*ids, UnorderedElementsAre("zelkor.pickup.c1", "zelkor.pickup.c2", "zelkor.pickup.c4"));
}

TEST_F(NotifierTest, PendingDueIdsKeepTheCentresOrderAndLeaveShownOnesOut)
{
    authorize(Status::authorized);
    for (const char* id : {"zelkor.due.b", "zelkor.pickup.c", "zelkor.due.a", "zelkor.due.shown"}) {
        notifier->schedule(id, "T", "B", ten);
    }
    // Delivered, so it is shown and must be left out of the pending due ids.
    center.deliver("zelkor.due.shown");
    // Pushed straight into the centre because Notifier would refuse it; the bare prefix must still
    // be filtered out.
    center.pending.push_back({"zelkor.due.", "T", "B", std::nullopt, NotificationTrigger{"2026-01-01", 600}});

    std::vector<std::string> ids;
    notifier->pendingDueIds([&](std::vector<std::string> got) { ids = got; });
    queue.runUntilIdle();
    // "b" before "a" is the centre's order of adding, not sorted order.
    EXPECT_THAT(ids, ElementsAre("zelkor.due.b", "zelkor.due.a"));
}

TEST_F(NotifierTest, CancelWithNoIdsTouchesNothingAndTheCategoryCarriesTwoActions)
{
    // No authorize() here: an empty cancel sends no removal to the centre at all.
    notifier->cancel({});
    EXPECT_TRUE(center.removedPending.empty());
    EXPECT_TRUE(center.removedDelivered.empty());

    notifier->registerCategories();
    ASSERT_EQ(center.categories.size(), 1u);
    const auto& category = center.categories.front();
    EXPECT_EQ(category.id, "zelkor.pickup");
    ASSERT_EQ(category.actions.size(), 2u);
    EXPECT_EQ(category.actions[0].id, "start");
    EXPECT_EQ(category.actions[0].title, "Start");
    // Starting brings the program forward; declining for today does not.
    EXPECT_TRUE(category.actions[0].foreground);
    EXPECT_EQ(category.actions[1].id, "not_today");
    EXPECT_EQ(category.actions[1].title, "Not today");
    EXPECT_FALSE(category.actions[1].foreground);
}
