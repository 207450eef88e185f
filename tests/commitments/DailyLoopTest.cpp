/*
 * Drives DailyLoop through the fixture. It covers refreshes that read the day and settle the
 * morning and evening notifications, throttling and stale answers, the notification switch and
 * sign-out, the next-ask booking, the first-open report, the midnight sweep and the day-feed
 * reread. Each test calls a loop method, answers the parked day read with chosen opens, history
 * and titles, and checks the resulting state. That state is the measured day start, the pending
 * and shown requests, and the recorded steps.
 */
#include "DailyLoopFixture.h"

using namespace std::chrono_literals;
using State = PickupLedger::Entry::State;

class DailyLoopTest : public DailyLoopFixture {};

TEST_F(DailyLoopTest, EarlyOpensGiveSevenAndTheMorningIsArmedForTomorrow)
{
    // A forced refresh parks one day read. All three opens lie below the 420 floor, so the
    // measured start is clamped up to 7:00.
    loop->refresh(true, false);
    answerDay({390, 380, 370}); // 6:30, 6:20, 6:10
    EXPECT_EQ(pickups->measuredDayStart, 420);
    const auto* morning = pending("zelkor.morning");
    ASSERT_TRUE(morning);
    EXPECT_EQ(morning->trigger, (NotificationTrigger{"2026-03-05", 420})); // 7:00 has passed today
    EXPECT_EQ(morning->title, "Morning.");
    // Too few opens: 9:00, and a meeting after it bounds the morning.
    calendarSource.spans = {{at(10, 30, 0, 5), at(11, 0, 0, 5), false}, {at(0, 0, 0, 5), at(0, 0, 0, 6), true}};
    loop->refresh(true, false);
    answerDay({600, 610});
    // Both opens lie above the 540 ceiling, so the start becomes 9:00.
    EXPECT_EQ(pickups->measuredDayStart, 540);
    EXPECT_EQ(pending("zelkor.morning")->trigger, (NotificationTrigger{"2026-03-05", 540}));
    EXPECT_EQ(pending("zelkor.morning")->title, "Clear until 10:30 AM.");
}

TEST_F(DailyLoopTest, TheEveningLineComesAtOnceAfterALateFinishOnlyOnce)
{
    // At 19:05, past the 18:00 evening time, a refresh with its second argument true shows the
    // line at once instead of scheduling it.
    queue.setWallTime(at(19, 5));
    const std::map<std::string, std::string> titles{{"c1", "Essay"}, {"c2", "Slides"}};
    loop->refresh(true, true);
    // One completed 45-minute session is enough to produce both the evening body and the week
    // line.
    answerDay({}, {row("c1", at(18, 15), at(19, 0))}, titles);
    ASSERT_EQ(center.shown, std::vector<std::string>{"zelkor.evening"});
    EXPECT_EQ(center.added.back().title, "What moved today");
    EXPECT_EQ(center.added.back().body, "Essay, 45 min, done.");
    EXPECT_EQ(weekLine, "1 session \u00B7 45 min held \u00B7 1 finished");

    // A later refresh that includes a second session must not show the line again, so shown keeps
    // its single entry.
    queue.setWallTime(at(20, 5));
    loop->refresh(true, true);
    answerDay({}, {row("c2", at(19, 30), at(20, 0), "stopped"), row("c1", at(18, 15), at(19, 0))}, titles);
    EXPECT_EQ(center.shown.size(), 1u);

    // At 16:00 the line waits for 18:00.
    queue.setWallTime(at(16, 0, 0, 5));
    loop->refresh(true, true);
    answerDay({}, {row("c1", at(15, 0, 0, 5), at(15, 45, 0, 5))}, titles);
    // 1080 is 18:00 on the next day; the line is scheduled rather than shown.
    EXPECT_EQ(pending("zelkor.evening")->trigger, (NotificationTrigger{"2026-03-05", 1080}));
    EXPECT_EQ(center.shown.size(), 1u);
}

TEST_F(DailyLoopTest, RefreshesAreThrottledAndOlderChainsDropped)
{
    // An unforced refresh starts a read, and one ten minutes later is throttled. One fifteen
    // minutes after the first goes through, as does the forced call.
    loop->refresh(false, false);
    queue.advanceBy(600s);
    loop->refresh(false, false);
    EXPECT_EQ(dayReads.size(), 1u); // ten minutes later: nothing
    queue.advanceBy(300s);
    loop->refresh(false, false);
    loop->refresh(true, false);
    ASSERT_EQ(dayReads.size(), 3u);
    // The first two chains answer after the newest was started: dropped.
    answerDay({390, 380, 370});
    answerDay({390, 380, 370});
    // The two dropped answers leave the start at 540 instead of the 420 their opens would give.
    EXPECT_EQ(pickups->measuredDayStart, 540);
    answerDay({500, 510, 520});
    // The median of 500, 510 and 520 lies inside the bounds, so it is taken as is.
    EXPECT_EQ(pickups->measuredDayStart, 510);

    // A settle for a user who has since signed out is dropped too.
    loop->refresh(true, false);
    // The read was started for u1, so answering it after the user changes leaves 510 in place.
    user = "u2";
    answerDay({390, 380, 370});
    EXPECT_EQ(pickups->measuredDayStart, 510);
}

TEST_F(DailyLoopTest, SignedOutOrSwitchedOffCancelsTheDaysNotifications)
{
    // With notifications off, a settle still writes the week line but removes all three day
    // requests in one call and schedules none.
    notifier->setEnabled(false);
    loop->refresh(true, false);
    answerDay({}, {row("c1", at(8, 0), at(8, 30))}, {{"c1", "Essay"}});
    EXPECT_EQ(weekLine, "1 session \u00B7 30 min held \u00B7 1 finished");
    EXPECT_EQ(center.removedPending.back(), (std::vector<std::string>{"zelkor.morning", "zelkor.evening", "zelkor.next"}));
    EXPECT_TRUE(center.pending.empty());
    // Signed out, even an unforced refresh clears the week line and starts no day read.
    user.reset();
    loop->refresh(false, false);
    EXPECT_EQ(weekLine, std::nullopt);
    EXPECT_EQ(dayReads.size(), 0u);
}

TEST_F(DailyLoopTest, ABookedNextAskWithdrawsAsksAndSkipsThatMorning)
{
    // A pickup ask for c1 is armed first, so the booking below has something to withdraw.
    pickups->considerPickup("c1", at(9, 0), "Essay", std::nullopt);
    ASSERT_TRUE(pending("zelkor.pickup.c1"));
    queue.setWallTime(at(17, 0));
    // Booking 9:00 on the next day starts a day read. Once that read is answered and the queue
    // drained, the c1 ask is withdrawn in the ledger, the next-ask request names the picked time,
    // and no morning invitation is scheduled.
    loop->chooseNextAsk(at(9, 0, 0, 5));
    answerDay({});
    queue.runUntilIdle();
    EXPECT_EQ(ledger()->asks.at("c1").state, State::withdrawn);
    EXPECT_FALSE(pending("zelkor.pickup.c1"));
    const auto* next = pending("zelkor.next");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->title, "It\u2019s 9:00 AM, the time you picked.");
    EXPECT_FALSE(pending("zelkor.morning"));
    // New asks are held back while it is booked.
    pickups->considerPickup("c2", at(16, 0), "Slides", std::nullopt);
    EXPECT_FALSE(pending("zelkor.pickup.c2"));

    // Declining leaves no booking and no notification.
    loop->chooseNextAsk(std::nullopt);
    answerDay({});
    EXPECT_FALSE(pending("zelkor.next"));
    EXPECT_TRUE(pending("zelkor.morning"));
}

TEST_F(DailyLoopTest, TheFirstSettleStartsTheFirstScan)
{
    // The first settle starts a scan, which pendingScan({}) completes with empty facts; a later
    // settle starts no second one.
    loop->refresh(true, false);
    answerDay({});
    EXPECT_EQ(scans.size(), 1u);
    pendingScan({});
    loop->refresh(true, false);
    answerDay({});
    EXPECT_EQ(scans.size(), 1u);
}

TEST_F(DailyLoopTest, TheFirstOpenIsSentOncePerAccountAfterItWasTaken)
{
    user.reset();
    loop->recordFirstOpenOfDay(); // signed out: nothing, nothing marked
    EXPECT_TRUE(steps.empty());
    user = "u1";
    loop->recordFirstOpenOfDay();
    loop->recordFirstOpenOfDay(); // one send in flight
    ASSERT_EQ(openSends.size(), 1u);
    // A refused send leaves the day unmarked, so the next call sends again. The milestone appears
    // only after the accepted send.
    openSends[0](false); // refused: not marked
    loop->recordFirstOpenOfDay();
    ASSERT_EQ(openSends.size(), 2u);
    openSends[1](true);
    // Later the same day, a call after the mark sends nothing more.
    queue.setWallTime(at(13, 0));
    loop->recordFirstOpenOfDay();
    EXPECT_EQ(steps, (std::vector<std::string>{"mac_opened u1 2026-03-04", "mac_opened u1 2026-03-04", "milestone mac_first_launch"}));
    // Another account on the same machine gets its own.
    user = "u2";
    loop->recordFirstOpenOfDay();
    EXPECT_EQ(steps.back(), "mac_opened u2 2026-03-04");
}

TEST_F(DailyLoopTest, MidnightRollsTheDayOverWithTheCueOnlyWhenWorkWasLeft)
{
    loop->sweepDayBoundary(); // the launch sweep: no cue
    // Work is listed before the posted answer runs, yet the launch sweep still ends without the
    // evaporate cue.
    upcoming = {{"c1", "Essay", std::nullopt}};
    queue.runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"refresh_context", "sessionSoon", "panel"}));
    loop->sweepDayBoundary(); // the same day: nothing
    EXPECT_EQ(steps.size(), 3u);

    steps.clear();
    // One minute past midnight on the next day, with work still listed, the sweep ends with the
    // cue.
    queue.setWallTime(at(0, 1, 0, 5));
    loop->sweepDayBoundary();
    queue.runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"refresh_context", "sessionSoon", "panel", "evaporate"}));

    steps.clear();
    upcoming.clear();
    // The following midnight, with nothing listed, rolls over without the cue.
    queue.setWallTime(at(0, 1, 0, 6));
    loop->sweepDayBoundary();
    queue.runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"refresh_context", "sessionSoon", "panel"}));

    // Without a token the next tick sweeps again.
    steps.clear();
    // Without a token nothing is logged and the day does not count as swept, so the next call
    // sweeps it again and this time logs the refresh.
    tokenAvailable = false;
    queue.setWallTime(at(0, 1, 0, 7));
    loop->sweepDayBoundary();
    queue.runUntilIdle();
    tokenAvailable = true;
    loop->sweepDayBoundary();
    queue.runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"refresh_context", "sessionSoon", "panel"}));
}

TEST_F(DailyLoopTest, TheDayFeedRereadsInOrder)
{
    // The rereads run in a fixed order, with the panel always last.
    loop->dayFeedChanged();
    EXPECT_EQ(steps, (std::vector<std::string>{"session", "dump", "presence", "panel"}));
    steps.clear();
    // With history shown, commitments are reloaded between the dump and presence. The armed pickup
    // ask makes the reread start a scan.
    historyShown = true;
    pickups->considerPickup("c1", at(9, 0), "Essay", std::nullopt);
    loop->dayFeedChanged();
    EXPECT_EQ(steps, (std::vector<std::string>{"session", "dump", "commitments", "presence", "panel"}));
    EXPECT_EQ(scans.size(), 1u); // armed asks: rescan
}
