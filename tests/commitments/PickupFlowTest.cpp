/*
 * Drives the pick-up flow through the daily-loop fixture's fake clock, session reader,
 * notification center and recorder of server actions, and checks what each trigger leaves in the
 * ledger, the pending notifications and the sent actions. On tick, a paused session arms an ask
 * once it is old enough. That schedules a local notification and sends a registration, whose reply
 * can record a fire time or close the ask. Scans, day changes, sign-out, live sessions, expiry,
 * notification routes and the asks setting each settle armed entries in their own way. The tests
 * pin down which of these paths tell the server, and with which day key.
 */
#include "DailyLoopFixture.h"

using namespace std::chrono_literals;
using State = PickupLedger::Entry::State;

class PickupFlowTest : public DailyLoopFixture {
protected:
    // A session on c1 paused at `pausedAt`, as the session reader shows it.
    void pausedSince(WallTime pausedAt)
    {
        // Only the start of the single pause is set and its other two fields stay empty, so the
        // session reads as still paused. The rightNow text becomes the "You stopped at" phrase in
        // the notification body.
        active = session("s1", "c1", "paused");
        active->pauses = {{pausedAt, std::nullopt, std::nullopt}};
        active->rightNow = "the intro";
    }
    // Lets a test pass a braced JSON literal where the recorded reply callback takes an optional
    // JSON.
    std::optional<Json> reply(Json value) { return value; }
};

TEST_F(PickupFlowTest, ALongPauseArmsNotifiesAndRegistersOnce)
{
    // The pause starts at 09:00. At 09:19 nothing is asked and at 09:20 the ask arms, so the
    // threshold falls after nineteen minutes of pause and by twenty.
    pausedSince(at(9, 0));
    queue.setWallTime(at(9, 19));
    pickups->tick();
    EXPECT_TRUE(center.pending.empty()); // 19 minutes: not yet

    queue.setWallTime(at(9, 20));
    pickups->tick();
    const auto* ask = pending("zelkor.pickup.c1");
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->title, "Pick up \u201CEssay\u201D?");
    EXPECT_EQ(ask->body, "You stopped at the intro.");
    EXPECT_EQ(ask->category, "zelkor.pickup");
    // The trigger is the day key plus minutes from midnight: 9 × 60 + 30 = 570 for 09:30.
    EXPECT_EQ(ask->trigger, (NotificationTrigger{"2026-03-04", 9 * 60 + 30})); // 30 min after the stop
    // A single action goes out. Its extra carries the phone text and the reminder text separately,
    // and the reminder adds "on your Mac".
    ASSERT_EQ(actions(), std::vector<std::string>{"pickup_register"});
    EXPECT_EQ(sent[0].extra["commitmentId"], "c1");
    EXPECT_EQ(sent[0].extra["dayKey"], "2026-03-04");
    EXPECT_EQ(sent[0].extra["phone"]["title"], "Pick up \u201CEssay\u201D?");
    EXPECT_EQ(sent[0].extra["remind"]["title"], "Pick up \u201CEssay\u201D on your Mac?");
    EXPECT_TRUE(sent[0].extra.contains("windowEnd"));
    EXPECT_EQ(ledger()->asks.at("c1").state, State::armed);

    // A registration reply with state armed copies the ask's fire time onto the entry as the
    // registered one.
    sent[0].reply(reply({{"ok", true}, {"state", "armed"}}));
    EXPECT_EQ(ledger()->asks.at("c1").registeredFireAt, at(9, 30));

    queue.setWallTime(at(9, 21));
    pickups->tick(); // the ledger refuses a second ask
    EXPECT_EQ(actions().size(), 1u);
}

TEST_F(PickupFlowTest, APhoneAnswerInTheRegistrationReplyClosesAndCancels)
{
    // The pause began at 08:30 and the tick comes at 09:00, thirty minutes in, so the ask arms on
    // the first tick.
    pausedSince(at(8, 30));
    queue.setWallTime(at(9, 0));
    pickups->tick();
    ASSERT_TRUE(pending("zelkor.pickup.c1"));
    // A declined state in the registration reply closes the ask and removes its pending
    // notification.
    sent[0].reply(reply({{"ok", true}, {"state", "declined"}}));
    EXPECT_FALSE(pending("zelkor.pickup.c1"));
    EXPECT_EQ(ledger()->asks.at("c1").state, State::declined);
    // The same reply once the ask has ended changes nothing.
    const auto before = ledger();
    sent[0].reply(reply({{"state", "answered"}}));
    // The entry is no longer armed, so the later reply finds nothing to close and the ledger
    // compares equal.
    EXPECT_EQ(ledger(), before);
}

TEST_F(PickupFlowTest, ANewDayWithdrawsYesterdaysAsksWithYesterdaysKey)
{
    // Yesterday's ledger holds two armed asks and one answered ask. It is stored before the flow
    // reads the ledger on 2026-03-04.
    PickupLedger old{"2026-03-03", {}};
    for (const char* id : {"a", "b"})
        old.asks[id] = PickupLedger::Entry{.commitmentId = id, .state = State::armed, .stoppedAt = at(15, 0, 0, 3), .fireAt = at(16, 0, 0, 3)};
    old.asks["c"] = PickupLedger::Entry{.commitmentId = "c", .state = State::answered, .stoppedAt = at(15, 0, 0, 3), .fireAt = at(16, 0, 0, 3)};
    store.setPickupLedger("u1", old);

    // Reading the ledger on a new day replaces it with an empty one for today and withdraws only
    // the armed entries, so two withdraw actions go out, not three.
    const auto today = pickups->pickupLedger();
    EXPECT_EQ(today, (PickupLedger{"2026-03-04", {}}));
    EXPECT_EQ(ledger(), today);
    ASSERT_EQ(actions(), (std::vector<std::string>{"pickup_withdraw", "pickup_withdraw"}));
    // Each withdrawal carries the old ledger's day key, not today's.
    for (const auto& s : sent) EXPECT_EQ(s.extra["dayKey"], "2026-03-03");
    ASSERT_FALSE(center.removedPending.empty());
    // Both notification identifiers leave in a single removal call, in the ledger's key order.
    EXPECT_EQ(center.removedPending.back(), (std::vector<std::string>{"zelkor.pickup.a", "zelkor.pickup.b"}));
}

TEST_F(PickupFlowTest, ScansOneAtATimeAndSettlesTheFacts)
{
    // Four refreshes while the first scan is outstanding start only one scan. That scan asks from
    // 00:00 on 2026-03-04, written in ISO form.
    pickups->refreshPickups();
    pickups->refreshPickups();
    pickups->refreshPickups();
    pickups->refreshPickups();
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0], "2026-03-04T00:00:00.000Z");

    // A progressed session ended at 10:00 on an open commitment: an ask.
    queue.setWallTime(at(10, 5));
    std::vector<PickupAsk::Ended> ended{{"c2", "progressed", at(10, 0), std::nullopt}};
    std::map<std::string, PickupAsk::Commitment> commitments{{"c2", {"c2", "active", "Slides", std::nullopt, {}}}};
    // The fixture keeps the scan's completion in pendingScan. Moving it out lets the test call it
    // while a new scan stores the next completion.
    auto first = std::move(pendingScan);
    first({ended, commitments});
    EXPECT_TRUE(pending("zelkor.pickup.c2"));
    ASSERT_EQ(scans.size(), 2u); // three asks during the scan: one more

    // The next scan finds it completed: withdrawn, with today's key.
    commitments["c2"].status = "completed";
    auto second = std::move(pendingScan);
    second({ended, commitments});
    EXPECT_FALSE(pending("zelkor.pickup.c2"));
    EXPECT_EQ(ledger()->asks.at("c2").state, State::withdrawn);
    EXPECT_EQ(actions().back(), "pickup_withdraw");
    EXPECT_EQ(sent.back().extra["dayKey"], "2026-03-04");
    // No refresh arrived during the second scan, so finishing it starts no third.
    EXPECT_EQ(scans.size(), 2u);
}

TEST_F(PickupFlowTest, SigningOutDuringAScanSettlesNothing)
{
    pickups->refreshPickups();
    auto scan = std::move(pendingScan);
    // Sign-out lands while the scan is outstanding, and the user is cleared before its completion
    // runs, so the completion arms nothing.
    pickups->signedOut();
    user.reset();
    scan({std::vector<PickupAsk::Ended>{{"c2", "progressed", at(8, 50), std::nullopt}},
        std::map<std::string, PickupAsk::Commitment>{{"c2", {"c2", "active", "Slides", std::nullopt, {}}}}});
    EXPECT_TRUE(center.pending.empty());
    user = "u1";
    pickups->refreshPickups(); // the flags were cleared
    EXPECT_EQ(scans.size(), 2u);
}

TEST_F(PickupFlowTest, ExpiresAsksWhoseWindowHasPassed)
{
    PickupLedger l{"2026-03-04", {}};
    // Each armed entry stops thirty minutes before its fire time. Only the fire time and the
    // window end matter to expiry.
    auto armed = [](const char* id, WallTime fire, std::optional<WallTime> windowEnd) {
        return PickupLedger::Entry{.commitmentId = id, .state = State::armed, .stoppedAt = fire - 30min, .fireAt = fire, .windowEnd = windowEnd};
    };
    l.asks["soon"] = armed("soon", at(11, 0), at(12, 10));        // window ends 10 min from now
    l.asks["later"] = armed("later", at(11, 0), at(12, 11));      // a minute more: stays
    l.asks["bare"] = armed("bare", at(11, 29), std::nullopt);     // 31 min ago, no window
    l.asks["fresh"] = armed("fresh", at(11, 31), std::nullopt);   // 29 min ago
    l.asks["ahead"] = armed("ahead", at(12, 30), at(12, 35));     // not fired yet
    store.setPickupLedger("u1", l);
    queue.setWallTime(at(12, 0));
    // At 12:00 an ask expires when its window ends no more than ten minutes ahead (12:10 expires,
    // 12:11 stays). Without a window it expires once it fired over thirty minutes ago (31 expires,
    // 29 stays). An ask not yet fired stays.
    pickups->expireStalePickups(at(12, 0));
    const auto after = ledger();
    EXPECT_EQ(after->asks.at("soon").state, State::expired);
    EXPECT_EQ(after->asks.at("bare").state, State::expired);
    EXPECT_EQ(after->asks.at("later").state, State::armed);
    EXPECT_EQ(after->asks.at("fresh").state, State::armed);
    EXPECT_EQ(after->asks.at("ahead").state, State::armed);
    EXPECT_TRUE(sent.empty()); // the server is not told
}

TEST_F(PickupFlowTest, AnswersFromTheNotification)
{
    // The start route opens today's view, starts c1 and records an answered entry even though c1
    // had no entry. It then sends the answer as start.
    pickups->route({NotificationRouter::Route::Kind::pickupStart, "c1"});
    EXPECT_EQ(steps, (std::vector<std::string>{"today", "start c1"}));
    EXPECT_EQ(ledger()->asks.at("c1").state, State::answered);
    ASSERT_EQ(actions(), std::vector<std::string>{"pickup_answer"});
    EXPECT_EQ(sent[0].extra["answer"], "start");
    EXPECT_EQ(sent[0].extra["dayKey"], "2026-03-04");

    // A second answer overwrites the first: the answered entry becomes declined and a not_today
    // action follows.
    pickups->route({NotificationRouter::Route::Kind::pickupNotToday, "c1"});
    EXPECT_EQ(ledger()->asks.at("c1").state, State::declined);
    EXPECT_EQ(sent[1].extra["answer"], "not_today");

    steps.clear();
    // The composer route carries an empty commitment id and only opens today's view and the
    // composer.
    pickups->route({NotificationRouter::Route::Kind::todayComposer, ""});
    EXPECT_EQ(steps, (std::vector<std::string>{"today", "composer"}));

    // Signed out: nothing written, the window and the start still come.
    user.reset();
    steps.clear();
    // The true argument is the start answer, as the start step it produces shows.
    pickups->answerPickup("c9", true);
    EXPECT_EQ(steps, (std::vector<std::string>{"today", "start c9"}));
    EXPECT_FALSE(ledger()->asks.contains("c9"));
}

TEST_F(PickupFlowTest, SignOutWithdrawsLocallyAndTellsTheServerNothing)
{
    // The queue is drained before and after sign-out so any queued send would run. An action count
    // still at one therefore shows no withdraw was sent.
    pausedSince(at(8, 30));
    pickups->tick();
    ASSERT_EQ(actions().size(), 1u);
    queue.runUntilIdle();
    pickups->signedOut();
    queue.runUntilIdle();
    EXPECT_EQ(ledger()->asks.at("c1").state, State::withdrawn);
    EXPECT_FALSE(pending("zelkor.pickup.c1"));
    EXPECT_EQ(actions().size(), 1u);
}

TEST_F(PickupFlowTest, ALiveSessionWithdrawsItsOwnAskAndMovesTheOthers)
{
    pausedSince(at(8, 40));
    // Paused at 08:40, so the ask fires thirty minutes later.
    pickups->tick(); // c1 asked at 09:10
    ASSERT_EQ(ledger()->asks.at("c1").fireAt, at(9, 10));

    // The first session seen does not scan; a live one on c1 withdraws c1.
    active = session("s1", "c1", "active");
    pickups->sessionChanged();
    EXPECT_EQ(ledger()->asks.at("c1").state, State::withdrawn);
    EXPECT_TRUE(scans.empty());

    // A second ask on c2 at 10:30, then a live session on c3 until 11:00.
    queue.setWallTime(at(10, 0));
    active.reset();
    pickups->sessionChanged(); // the session ended: scan
    EXPECT_EQ(scans.size(), 1u);
    // A stop at 10:00 places c2 thirty minutes later, at 10:30.
    pickups->considerPickup("c2", at(10, 0), "Slides", std::nullopt);
    ASSERT_EQ(ledger()->asks.at("c2").fireAt, at(10, 30));
    // The live c3 session is planned to end at 11:00 and covers c2's 10:30 fire time. c2 therefore
    // moves to 11:00, and its trigger becomes minute 660.
    active = session("s3", "c3", "active");
    active->actualStart = at(9, 55);
    active->plannedEnd = at(11, 0);
    pickups->sessionChanged();
    EXPECT_EQ(ledger()->asks.at("c2").fireAt, at(11, 0));
    EXPECT_EQ(pending("zelkor.pickup.c2")->trigger, (NotificationTrigger{"2026-03-04", 11 * 60}));
}

TEST_F(PickupFlowTest, AsksSwitchedOffWithdrawEveryArmedAsk)
{
    pausedSince(at(8, 30));
    pickups->tick();
    // With the setting off, a tick with no session withdraws the armed ask. Unlike sign-out, it
    // sends a withdraw action, and it clears every pending notification.
    defaults.set("ZelkorPickupAsks", false);
    active.reset();
    pickups->tick();
    queue.runUntilIdle();
    EXPECT_EQ(actions(), (std::vector<std::string>{"pickup_register", "pickup_withdraw"}));
    EXPECT_TRUE(center.pending.empty());
}
