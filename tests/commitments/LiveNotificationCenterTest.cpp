/*
 * Runs a LiveNotificationCenter over a private D-Bus against a fake notification server, with a
 * Notifier and a NotificationRouter built on top of it. start() rebuilds all three on the same
 * notifications.json, so calling it again acts as a restart of the program. Tests move the test
 * queue's clock, then settle or drain so that bus traffic lands. They then check what the fake
 * server was asked to show or close, which routes the router handed out, and what the record file
 * keeps. SetUp must claim the server's name before any test starts the centre.
 */
#include "FakeNotificationServer.h"
#include "FakePowerEvents.h"
#include "PrivateBus.h"
#include "SpinEventLoop.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "TimeZoneGuard.h"
#include "commitments/LiveNotificationCenter.h"
#include "commitments/NotificationRouter.h"
#include "commitments/Notifier.h"
#include "platform/RecordFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Route = NotificationRouter::Route;

// The queue's clock starts at 2026-01-01 09:00:00 UTC.
class LiveNotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty address means no private bus daemon could be started, so the whole test is
        // skipped rather than failed.
        if (bus.address().empty()) GTEST_SKIP() << "needs dbus-daemon";
        ASSERT_TRUE(program.isConnected() && stranger.isConnected());
        // The server gets its own named connection, so it is a separate peer from both "program"
        // and "stranger".
        server = std::make_unique<FakeNotificationServer>(connect("fake-server"));
        ASSERT_TRUE(server->claimed());
    }
    void TearDown() override
    {
        // Router and notifier hold a reference to *center, so they go first. Everything using a
        // connection is destroyed before the named connections below are dropped.
        router.reset();
        notifier.reset();
        center.reset();
        server.reset();
        // These names must match every name passed to connect(), or a connection outlives the
        // test.
        for (const char* name : {"program", "fake-server", "fake-server-2", "stranger"}) QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }

    // (Re)makes the centre on the same folder, with a notifier and a router
    // as the delegate wires them, and waits for the permission.
    void start(bool serverRuns = true)
    {
        // Same order as TearDown: the notifier and router refer to the old centre, so they are
        // released before it is replaced.
        router.reset();
        notifier.reset();
        center.reset();
        // The last argument is read by the centre whenever it needs to know if our window is in
        // front. Tests flip windowActive to control it.
        center = std::make_unique<LiveNotificationCenter>(queue, queue.clock(), power, program, folder / "notifications.json",
                                                          [this] { return windowActive; });
        notifier = std::make_shared<Notifier>(queue, *center);
        notifier->registerCategories();
        router = std::make_shared<NotificationRouter>(queue, *center);
        // Each route is stored with its activation token, so tests can check both.
        router->install([this](const Route& route, const std::string& token) { routes.emplace_back(route, token); });
        notifier->requestAuthorization();
        // With no server the permission never arrives, so waiting for it would only time out.
        if (serverRuns) settle([&] { return notifier->authorized(); });
    }

    bool settle(const std::function<bool()>& done) { return settleWith(queue, done); }
    // Lets the bus deliver what is in flight.
    void drain() { drainWith(queue); }
    // A pick-up ask scheduled for this minute, shown at the next check.
    uint showPickup(const char* commitment)
    {
        // Counting before scheduling makes the check below require exactly one new showing, not
        // just a non-empty list.
        const auto before = server->shown.size();
        notifier->schedule(std::string("zelkor.pickup.") + commitment, "Pick up the draft", "Ten minutes?", queue.now(),
                           "zelkor.pickup");
        // The request is for the current minute, so one minute's advance reaches the centre's next
        // check.
        queue.advanceBy(1min);
        // Waits for the server to receive the showing and also for the centre to record the
        // server's id in its file. Without that record, later signals for the id would not be
        // matched.
        EXPECT_TRUE(settle([&] { return server->shown.size() == before + 1 && kept(server->shown.back().id); }));
        // Returns 0 when nothing was shown, so callers' ASSERT_NE(id, 0u) fails instead of reading
        // from an empty list.
        return server->shown.empty() ? 0 : server->shown.back().id;
    }
    // The centre has taken the server's answer and keeps that id as shown.
    bool kept(uint serverId) const
    {
        // Reads the file anew on every call. A count of exactly 1 also rules out the same server
        // id being recorded twice.
        const auto record = RecordFile::read<NotificationSchedule::Record>(folder / "notifications.json");
        return record && std::ranges::count(record->shown, serverId, &NotificationSchedule::Shown::serverId) == 1;
    }

    QDBusConnection connect(const char* name)
    {
        return QDBusConnection::connectToBus(QString::fromStdString(bus.address()), QString::fromLatin1(name));
    }

    TestMainQueue queue;
    TimeZoneGuard zone{"UTC0"};
    FakePowerEvents power;
    TempFolder folder;
    PrivateBus bus;
    // "program" is the centre's connection. "stranger" is another client that can send signals
    // with the server's signal names but not from the server.
    QDBusConnection program = connect("program");
    QDBusConnection stranger = connect("stranger");
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<LiveNotificationCenter> center;
    std::shared_ptr<Notifier> notifier;
    std::shared_ptr<NotificationRouter> router;
    std::vector<std::pair<Route, std::string>> routes;
    bool windowActive = false;
};

// The trigger is 09:30:20, but only the minute counts. After 29 minutes nothing shows; at 30
// minutes it shows, and ten more minutes add no second showing.
TEST_F(LiveNotificationCenterTest, APickupAskArrivesOnceAtItsMinuteWithItsActions)
{
    start();
    ASSERT_TRUE(notifier->authorized());
    notifier->schedule("zelkor.pickup.c1", "Pick up the draft", "Ten minutes?", queue.now() + 30min + 20s, "zelkor.pickup");
    queue.advanceBy(29min);
    drain();
    EXPECT_TRUE(server->shown.empty());

    queue.advanceBy(1min);
    ASSERT_TRUE(settle([&] { return !server->shown.empty(); }));
    const auto& shown = server->shown.front();
    EXPECT_EQ(shown.summary, "Pick up the draft");
    EXPECT_EQ(shown.body, "Ten minutes?");
    EXPECT_EQ(shown.replacesId, 0u);
    // Actions are flat key/label pairs; "default" is the click on the notification itself.
    EXPECT_EQ(shown.actions, (QStringList{"default", "Open Zelkor", "start", "Start", "not_today", "Not today"}));

    queue.advanceBy(10min);
    drain();
    EXPECT_EQ(server->shown.size(), 1u);
}

// Capabilities are set before start(), so the centre sees markup support from its first post.
TEST_F(LiveNotificationCenterTest, BodiesAreEscapedOnlyForServersThatReadMarkup)
{
    server->capabilities = {"body", "body-markup", "actions"};
    start();
    notifier->post("overtime-s1", "Past the plan", "<b>Write & ship</b>");
    ASSERT_TRUE(settle([&] { return server->shown.size() == 1; }));
    // With body-markup the text is escaped, so the server shows it literally instead of reading it
    // as markup.
    EXPECT_EQ(server->shown[0].body, "&lt;b&gt;Write &amp; ship&lt;/b&gt;");
    EXPECT_EQ(server->shown[0].summary, "Past the plan");

    // Changing capabilities between posts changes the second body, so the centre does not reuse
    // the first answer.
    server->capabilities = {"body"};
    notifier->post("overtime-s2", "Past the plan", "<b>Write & ship</b>");
    ASSERT_TRUE(settle([&] { return server->shown.size() == 2; }));
    EXPECT_EQ(server->shown[1].body, "<b>Write & ship</b>");
    EXPECT_TRUE(server->shown[1].actions.isEmpty()) << "no actions without the actions capability";
}

TEST_F(LiveNotificationCenterTest, OnlyTheServersOwnSignalForOurIdRoutesAndCarriesTheToken)
{
    start();
    const uint id = showPickup("c1");
    ASSERT_NE(id, 0u);

    // Both signals name our id but come from "stranger", so they are ignored. invokeAction on id +
    // 100 comes from the server but names an id the centre never kept.
    FakeNotificationServer::emitSignal(stranger, "ActivationToken", {id, QStringLiteral("stolen")});
    FakeNotificationServer::emitSignal(stranger, "ActionInvoked", {id, QStringLiteral("start")});
    server->invokeAction(id + 100, "start");
    drain();
    EXPECT_TRUE(routes.empty());

    // The token is sent before the action, so the route can carry it.
    server->sendActivationToken(id, "token-7");
    server->invokeAction(id, "start");
    ASSERT_TRUE(settle([&] { return !routes.empty(); }));
    EXPECT_EQ(routes[0].first, (Route{Route::Kind::pickupStart, "c1"}));
    EXPECT_EQ(routes[0].second, "token-7");
}

TEST_F(LiveNotificationCenterTest, TheSameIdReplacesTheShownOneAndCancellingClosesIt)
{
    start();
    // showPickup("c1") twice: the second showing reuses the id and must name the first server id
    // in replacesId.
    const uint id = showPickup("c1");
    showPickup("c1");
    ASSERT_EQ(server->shown.size(), 2u);
    EXPECT_EQ(server->shown[1].replacesId, id);

    notifier->cancel({"zelkor.pickup.c1"});
    ASSERT_TRUE(settle([&] { return !server->closeRequests.empty(); }));
    drain();
    // Once, or twice when the second showing's answer was still on its way.
    EXPECT_THAT(server->closeRequests, ::testing::Each(id));
    std::optional<std::vector<std::string>> left;
    notifier->pickupIds([&](std::vector<std::string> ids) { left = ids; });
    queue.runUntilIdle();
    EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(LiveNotificationCenterTest, ANotificationCancelledOnItsWayIsNeverLeftOnScreen)
{
    start();
    // Posting and cancelling happen before the bus is drained, so the cancel overtakes the
    // delivery.
    notifier->post("block-started", "Block", "On");
    notifier->cancel({"block-started"});
    drain();
    EXPECT_TRUE(server->shown.empty());
    std::vector<std::string> shown{"unset"};
    // shown starts as {"unset"}. It only becomes empty if the callback ran before the next line,
    // with no queue run.
    center->deliveredIds([&](std::vector<std::string> ids) { shown = ids; });
    EXPECT_TRUE(shown.empty());
}

TEST_F(LiveNotificationCenterTest, AfterTheServerIsReplacedItsOldIdsMeanNothing)
{
    start();
    const uint id = showPickup("c1");
    // The new server is on a fresh connection, so its bus name differs from the one the centre
    // stored ids under.
    server.reset();
    server = std::make_unique<FakeNotificationServer>(connect("fake-server-2"));
    ASSERT_TRUE(server->claimed());
    drain();

    // The old id reaches the centre from the new server, which never showed it, so no route
    // follows.
    server->invokeAction(id, "start");
    drain();
    EXPECT_TRUE(routes.empty());
}

TEST_F(LiveNotificationCenterTest, ARequestSurvivesARestartOfTheProgramAndShowsOnce)
{
    start();
    notifier->schedule("zelkor.due.c1", "Due", "The report", queue.now() + 30min, std::nullopt);
    // Rebuilds over the same file before the due minute. The request must come from the file, and
    // both programs' timers must add up to a single showing.
    start();
    queue.advanceBy(31min);
    ASSERT_TRUE(settle([&] { return !server->shown.empty(); }));
    queue.advanceBy(5min);
    drain();
    EXPECT_EQ(server->shown.size(), 1u);
    EXPECT_EQ(server->shown[0].summary, "Due");
}

TEST_F(LiveNotificationCenterTest, NoticesDueOverOurWindowWaitUntilItLeavesTheFront)
{
    start();
    windowActive = true;
    // The morning request falls due at +5 minutes. Both posts happen at once, all while
    // windowActive is true, so each is held.
    notifier->schedule("zelkor.morning", "Morning", "Plan the day", queue.now() + 5min);
    notifier->post("block-five-left", "5 min left on Draft", "Land it.");
    notifier->post("zelkor.gone", "Gone", "Cancelled before it could show");
    queue.advanceBy(6min);
    drain();
    EXPECT_TRUE(server->shown.empty());
    std::optional<std::vector<std::string>> pending;
    center->pendingIds([&](std::vector<std::string> ids) { pending = std::move(ids); });
    ASSERT_TRUE(pending);
    // Being held is not being dropped: the centre still lists the post among its pending ids.
    EXPECT_EQ(std::ranges::count(*pending, std::string("block-five-left")), 1) << "a held notice counts as pending";
    // Cancelled while held, so it must never reach the server once the window leaves.
    notifier->cancel({"zelkor.gone"});

    // The centre re-reads windowActive instead of trusting the call, so nothing is released while
    // it is still true.
    center->ourWindowsLeftFront(); // told while still active: nothing yet
    drain();
    EXPECT_TRUE(server->shown.empty());

    windowActive = false;
    center->ourWindowsLeftFront();
    ASSERT_TRUE(settle([&] { return server->shown.size() == 2; }));
    std::vector<QString> summaries;
    for (const auto& shown : server->shown) summaries.push_back(shown.summary);
    // Sorted because the order of the released notices is not fixed.
    std::ranges::sort(summaries);
    EXPECT_EQ(summaries, (std::vector<QString>{"5 min left on Draft", "Morning"}));

    center->ourWindowsLeftFront();
    drain();
    EXPECT_EQ(server->shown.size(), 2u) << "each shown once";
}

TEST_F(LiveNotificationCenterTest, WithoutAServerNothingIsSentAndPermissionStaysOff)
{
    // The server gives up its name first, so no server answers when the centre starts.
    server->release();
    start(/*serverRuns=*/false);
    drain();
    EXPECT_FALSE(notifier->authorized());
    notifier->schedule("zelkor.next", "Next", "What comes next?", queue.now());
    notifier->post("block-started", "Block", "On");
    std::optional<std::vector<std::string>> pending;
    center->pendingIds([&](std::vector<std::string> ids) { pending = ids; });
    EXPECT_EQ(pending, std::vector<std::string>{});
    // No file at all: with no server, neither the schedule nor the post wrote a record.
    EXPECT_FALSE(std::filesystem::exists(folder / "notifications.json"));
}
