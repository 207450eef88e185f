#include "FakeAccessibilityReader.h"
#include "FakeRunningApps.h"
#include "TrackerRig.h"
#include "judgement/Categorizer.h"
#include "platform/AppFolders.h"
#include "platform/ISO.h"
#include "sensing/ActivityTracker.h"
#include "sensing/FocusContext.h"
#include "store/SessionStore.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

AppInstance app(std::int32_t pid, std::optional<std::string> bundle, std::optional<std::string> name,
                ActivationPolicy policy = ActivationPolicy::regular)
{
    return {pid, std::move(bundle), std::move(name), WallTime(hours(24 * 365 * 50)), policy};
}

const AppInstance kEditor = app(101, "com.microsoft.VSCode", "Code");
const AppInstance kChrome = app(202, "com.google.Chrome", "Google Chrome");
const AppInstance kSelf = app(303, AppFolders::kAppId, "Zelkor");
const AppInstance kBare = app(404, std::nullopt, "xclock");

} // namespace

class ActivityTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tracker.didFinalize = [this](const QueuedActivity& row) { rows.push_back(row); };
        tracker.userId = [this] { return user; };
        tracker.liveSessionId = [this] { return session; };
        apps.setTitle(kEditor.pid, "main.cpp - project");
        apps.setFrontmost(kEditor);
        apps.add(kEditor);
    }

    // One idle tick with the given input silence.
    void tickWithSilence(double seconds)
    {
        input.any = seconds;
        queue.advanceBy(20s);
    }

    WallTime t0() const { return queue.now(); }

    TestMainQueue queue;
    FakeRunningApps apps;
    TrackerRig rig{queue, apps, "mac-DEVICE"};
    SessionStore& store = rig.store;
    FakePowerEvents& power = rig.power;
    FakeInputActivity& input = rig.input;
    FakeAccessibilityTrust& trust = rig.trust;
    FakeBrowserTabReader& reader = rig.reader;
    ActivityTracker& tracker = rig.tracker;
    std::vector<QueuedActivity> rows;
    std::optional<std::string> user = "user-1";
    std::optional<std::string> session = "session-7";
};

TEST_F(ActivityTrackerTest, ASegmentOfTwentySecondsMakesARowOneOf19Point9DoesNot)
{
    const auto start = t0();
    tracker.start();
    queue.advanceBy(19.9s);
    apps.activate(kChrome);
    EXPECT_TRUE(rows.empty());

    const auto chromeStart = queue.now();
    queue.advanceBy(20s);
    apps.activate(kEditor);
    ASSERT_EQ(rows.size(), 1u);
    const auto& e = rows[0].event;
    EXPECT_EQ(e.ext_id, "mac-DEVICE-" + std::to_string(duration_cast<milliseconds>(chromeStart.time_since_epoch()).count()));
    EXPECT_EQ(e.device, "mac");
    EXPECT_EQ(e.started_at, ISO::fmt(start + duration_cast<WallTime::duration>(19.9s)));
    EXPECT_EQ(e.ended_at, ISO::fmt(queue.now()));
    EXPECT_EQ(e.app_bundle, "com.google.Chrome");
    EXPECT_EQ(e.window_title, "Google Chrome"); // no host was read: the name, never the page title
    EXPECT_EQ(e.category_hint, Categorizer::hint(std::string("com.google.Chrome")));
    EXPECT_EQ(e.session_id, "session-7");
    EXPECT_EQ(e.idle_ms, 0);
    EXPECT_EQ(e.typing_ms, 0);
    EXPECT_EQ(e.chars_added, 0);
    EXPECT_EQ(rows[0].userId, "user-1");
}

TEST_F(ActivityTrackerTest, ThisProgramInFrontClosesTheSegmentAndOpensNone)
{
    tracker.start();
    queue.advanceBy(30s);
    apps.activate(kSelf);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event.window_title, "main.cpp - project");
    EXPECT_FALSE(tracker.current());
    queue.advanceBy(30s);
    apps.activate(kBare);
    ASSERT_TRUE(tracker.current());
    apps.setTitle(kBare.pid, "  Clock  ");
    queue.advanceBy(25s);
    tracker.stop();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].event.app_bundle, std::nullopt); // tracked without an identifier
    EXPECT_EQ(rows[1].event.window_title, "Clock");
}

TEST_F(ActivityTrackerTest, NothingInFrontClosesTheSegmentWhenItWentAwayOnceItStaysSo)
{
    tracker.start();
    queue.advanceBy(25s);
    const auto wentAway = queue.now();
    apps.deactivate();
    queue.advanceBy(0.9s);
    EXPECT_TRUE(rows.empty()); // still settling
    queue.advanceBy(0.1s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event.ended_at, ISO::fmt(wentAway));
    EXPECT_FALSE(tracker.current());

    queue.advanceBy(10s);
    apps.activate(kChrome);
    ASSERT_TRUE(tracker.current());
    EXPECT_EQ(tracker.current()->start, queue.now());
}

TEST_F(ActivityTrackerTest, AMomentOfNothingInFrontDoesNotSplitTheSegment)
{
    const auto start = t0();
    tracker.start();
    queue.advanceBy(25s);
    apps.deactivate();
    queue.advanceBy(0.3s);
    apps.activate(kEditor); // the same application back: one segment
    queue.advanceBy(5s);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(tracker.current()->start, start);

    apps.deactivate();
    queue.advanceBy(0.3s);
    apps.activate(kChrome); // a switch through nothing: the first ends at the switch
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event.ended_at, ISO::fmt(queue.now()));
    queue.advanceBy(5s);
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(ActivityTrackerTest, SilenceCountsIdleTimeAndFiveMinutesCloseTheSegmentAtTheLastInput)
{
    const auto start = t0();
    tracker.start();
    tickWithSilence(1);
    tickWithSilence(150); // 20 s of idle time
    for (int i = 0; i < 8; ++i) tickWithSilence(1);
    // t = 200 s: the last input. Ticks at 20, 40, ... 280 s of silence,
    // twelve of them counting idle time.
    for (int s = 20; s < 300; s += 20) tickWithSilence(s);
    EXPECT_TRUE(rows.empty());
    tickWithSilence(300);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event.ended_at, ISO::fmt(start + 200s));
    EXPECT_EQ(rows[0].event.idle_ms, 20000); // 20 + 240 counted, 240 taken back
    EXPECT_FALSE(tracker.current());

    tickWithSilence(320);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_FALSE(tracker.liveFocus());
    tickWithSilence(1);
    ASSERT_TRUE(tracker.current());
    EXPECT_EQ(tracker.current()->start, queue.now());
}

TEST_F(ActivityTrackerTest, IdleTimeNeverExceedsTheSegmentNorGoesBelowZero)
{
    struct Case {
        double accumulated, correction, duration;
        std::int64_t expected;
    } cases[] = {{300, 0, 100, 100000}, {100, 240, 200, 0}, {20.5, 0, -1, 0}, {std::nan(""), 0, 50, 0}};
    for (const auto& c : cases) EXPECT_EQ(ActivityTracker::finalIdleMs(c.accumulated, c.correction, c.duration), c.expected);
    EXPECT_EQ(ActivityTracker::finalTypingMs(90000, 60), 60000);
    EXPECT_EQ(ActivityTracker::finalTypingMs(-1, 60), 0);
}

TEST_F(ActivityTrackerTest, TheStretchInFrontIsCheckpointedAsItReachesTwentySecondsAndEveryFewSecondsAfter)
{
    reader.byName["com.google.Chrome"] = {"https://docs.example/page", "Docs"};
    reader.byPid[kChrome.pid] = {"https://docs.example/page", "Docs"};
    apps.add(kChrome);
    apps.setFrontmost(kChrome);
    const auto start = t0();
    tracker.start();
    queue.advanceBy(19.9s);
    EXPECT_FALSE(store.readInFlight()) << "not yet a stretch that counts";
    queue.advanceBy(0.1s);
    ASSERT_TRUE(store.readInFlight());
    EXPECT_EQ(store.readInFlight()->lastSeen, start + 20s);
    const auto reads = reader.calls.size();

    queue.advanceBy(8s); // killed 28 s in: what the next start recovers
    const auto record = store.readInFlight();
    ASSERT_TRUE(record && record->recoverable());
    EXPECT_GE(record->lastSeen, start + 28s - duration_cast<WallTime::duration>(ActivityTracker::kCheckpointEvery));
    EXPECT_NE(record->title.value_or("").find("docs.example"), std::string::npos);
    EXPECT_EQ(reader.calls.size(), reads) << "the checkpoints between two reads of the title reuse it";
}

TEST_F(ActivityTrackerTest, TheOpenSegmentsCheckpointReadsItsTitleOnlyWhileYoungAndIsClearedOnClose)
{
    const auto start = t0();
    tracker.start();
    queue.advanceBy(40s);
    const auto record = store.readInFlight();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->bundle, "com.microsoft.VSCode");
    EXPECT_EQ(record->title, "main.cpp - project");
    EXPECT_EQ(record->start, start);
    EXPECT_EQ(record->lastSeen, start + 40s);
    EXPECT_EQ(record->userId, "user-1");
    reader.byName["com.google.Chrome"] = {"https://docs.example/page", "Docs"};
    reader.byPid[kChrome.pid] = {"https://docs.example/page", "Docs"};
    apps.activate(kChrome);
    EXPECT_FALSE(store.readInFlight());

    queue.advanceBy(580s); // a young segment reads the tab for its title
    EXPECT_NE(store.readInFlight()->title.value_or("").find("docs.example"), std::string::npos);
    queue.advanceBy(20s); // from ten minutes on it stores its name and reads nothing
    EXPECT_EQ(store.readInFlight()->title, "Google Chrome");
    const auto asked = reader.calls.size();
    queue.advanceBy(100s);
    EXPECT_EQ(store.readInFlight()->lastSeen, start + 740s);
    EXPECT_EQ(reader.calls.size(), asked) << "an old segment's checkpoints asked the browser";
}

TEST_F(ActivityTrackerTest, RecoveryTurnsACheckpointIntoARowOnlyWithinItsWindow)
{
    const auto weekAgo = t0() - hours(24 * 7);
    struct Case {
        const char* name;
        Seconds length;
        std::optional<std::string> user;
        bool row;
    } cases[] = {
        {"25 s a week ago", 25s, "user-9", true},
        {"under 20 s", 19s, "user-9", false},
        {"a day or more", 86400s, "user-9", false},
        {"no account recorded", 25s, std::nullopt, false},
    };
    for (const auto& c : cases) {
        rows.clear();
        SessionStore::InFlight record;
        record.bundle = "com.microsoft.VSCode";
        record.name = "Code";
        record.title = "notes.md";
        record.start = weekAgo;
        record.lastSeen = weekAgo + duration_cast<WallTime::duration>(c.length);
        record.idle = 10;
        record.typingMs = 90000;
        record.chars = 12;
        record.userId = c.user;
        store.writeInFlight(record);
        tracker.start();
        queue.runUntilIdle(); // the record comes back from the file queue
        tracker.stop();
        EXPECT_FALSE(store.readInFlight()) << c.name;
        const bool recovered = !rows.empty() && rows.front().event.started_at == ISO::fmt(weekAgo);
        EXPECT_EQ(recovered, c.row) << c.name;
        if (recovered) {
            const auto& e = rows.front().event;
            EXPECT_EQ(e.ended_at, ISO::fmt(weekAgo + 25s));
            EXPECT_EQ(e.session_id, std::nullopt);
            EXPECT_EQ(e.window_title, "notes.md");
            EXPECT_EQ(e.idle_ms, 10000);
            EXPECT_EQ(e.typing_ms, 25000);
            EXPECT_EQ(rows.front().userId, "user-9"); // the account it was sensed for, not the one signed in now
        }
    }
}

TEST_F(ActivityTrackerTest, TheCheckpointIsReadOffTheMainThreadBeforeAnyNewCheckpointReplacesIt)
{
    const auto weekAgo = t0() - hours(24 * 7);
    SessionStore::InFlight record;
    record.bundle = "com.microsoft.VSCode";
    record.start = weekAgo;
    record.lastSeen = weekAgo + 30s;
    record.userId = "user-9";
    store.writeInFlight(record);
    rig.files.held = true;
    tracker.start();
    queue.advanceBy(40s); // two checkpoints queued behind the read
    EXPECT_TRUE(rows.empty()) << "the checkpoint was read on the main thread";
    rig.files.release();
    queue.runUntilIdle();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event.started_at, ISO::fmt(weekAgo));
    EXPECT_EQ(store.readInFlight()->start, t0() - 40s) << "the tracker's own checkpoint stays";
}

TEST_F(ActivityTrackerTest, ANewHostSplitsTheBrowserSegment)
{
    apps.setFrontmost(kChrome);
    apps.add(kChrome);
    tracker.start();
    tracker.noteBrowserHost("a.example", "com.google.Chrome");
    queue.advanceBy(25s);
    tracker.noteBrowserHost(std::nullopt, "com.google.Chrome");
    tracker.noteBrowserHost("a.example", "com.google.Chrome");
    tracker.noteBrowserHost("b.example", "org.mozilla.firefox"); // not this segment's browser
    EXPECT_TRUE(rows.empty());
    tracker.noteBrowserHost("b.example", "com.google.Chrome");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event.window_title, "a.example");
    EXPECT_EQ(tracker.current()->start, queue.now());
    queue.advanceBy(10s);
    tracker.noteBrowserHost("c.example", "com.google.Chrome");
    EXPECT_EQ(rows.size(), 1u); // 10 s: too short for a row
    EXPECT_EQ(ActivityTracker::hostTransition(std::string("x"), std::string("")), ActivityTracker::HostTransition::keep);
}

TEST_F(ActivityTrackerTest, TheTopDocumentIsTheLongestSeenTheFirstOnATie)
{
    int sample = 0;
    tracker.focusContext = [&](std::int32_t, const std::optional<std::string>&) -> std::optional<FocusContextReading> {
        ++sample;
        return FocusContextReading{sample <= 2 ? "Plan.md" : "Notes.md", std::nullopt, std::nullopt};
    };
    tracker.start();
    queue.advanceBy(16s); // four looks: 8 s each
    tracker.focusContext = nullptr;
    queue.advanceBy(10s);
    tracker.stop();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event.doc_title, "Plan.md");
}

TEST_F(ActivityTrackerTest, SleepClosesTheSegmentAndWakeOpensOne)
{
    tracker.start();
    queue.advanceBy(30s);
    EXPECT_TRUE(power.sleep()); // the tracker keeps no hold
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_FALSE(tracker.current());
    queue.advanceBy(hours(8));
    power.wake();
    ASSERT_TRUE(tracker.current());
    EXPECT_EQ(tracker.current()->start, queue.now());
}

TEST_F(ActivityTrackerTest, StandingTellsHowTheApplicationCameToTheFront)
{
    tracker.start();
    input.deliberate = 10; // brought forward 10 s after the last deliberate input
    apps.activate(kEditor);
    const auto at = queue.now();
    queue.advanceBy(5s);
    input.deliberate = 15;
    EXPECT_EQ(tracker.currentStanding(queue.now()), (ActivityTracker::Standing{NotADestination::Kind::selfActivated, at}));
    input.deliberate = 2; // a key press 2 s ago
    EXPECT_EQ(tracker.currentStanding(queue.now()), (ActivityTracker::Standing{std::nullopt, queue.now() - 2s}));

    input.deliberate = 10;
    apps.activate(kChrome);
    EXPECT_EQ(tracker.currentStanding(queue.now()), (ActivityTracker::Standing{std::nullopt, queue.now()}));
    apps.activate(app(505, "com.example.Menu", "Menu", ActivationPolicy::accessory));
    EXPECT_EQ(tracker.currentStanding(queue.now()), (ActivityTracker::Standing{NotADestination::Kind::accessory, queue.now()}));
}

TEST_F(ActivityTrackerTest, LiveFocusNeedsAnApplicationToName)
{
    tracker.start();
    queue.advanceBy(125s);
    const auto facts = tracker.liveFocus();
    ASSERT_TRUE(facts);
    EXPECT_EQ((*facts)["app"], "Code");
    EXPECT_EQ((*facts)["minutes"], 2);
    EXPECT_TRUE(facts->contains("typingMs"));
    trust.trusted = false;
    EXPECT_FALSE(tracker.liveFocus()->contains("typingMs"));
    apps.activate(app(606, std::nullopt, std::nullopt));
    EXPECT_FALSE(tracker.liveFocus());
}

TEST_F(ActivityTrackerTest, FocusReadsOverAccessibilityNameTheDocumentAndCountTypingButNeverAPasswordField)
{
    FakeAccessibilityReader ax;
    auto& app = ax.addApp(kEditor.pid);
    app.focusedWindow = FakeAccessibilityReader::with(FakeAccessibilityReader::node("AXWindow"), AXAttribute::title, "\u25cf plan.md - Code");
    app.root->children = {app.focusedWindow};
    auto field = FakeAccessibilityReader::node("AXTextArea", "draft");
    app.focusedElement = field;
    FocusContext context(ax, rig.browsers, queue, {AppFolders::kAppId, 1},
                         {[](std::int32_t) -> std::optional<std::string> { return "Code"; }, {}});
    tracker.focusContext = [&](std::int32_t pid, const std::optional<std::string>& bundle) { return context.read(pid, bundle); };
    input.key = 1;

    tracker.start();
    queue.advanceBy(4s);
    field->strings[AXAttribute::value] = "draft plus more"; // ten characters typed
    queue.advanceBy(4s);
    app.focusedElement = FakeAccessibilityReader::node("AXSecureTextField", "hunter2");
    queue.advanceBy(4s);
    app.focusedElement = FakeAccessibilityReader::with(FakeAccessibilityReader::node("AXTextField", "hunter2"), AXAttribute::subrole,
                                                       "AXSecureTextField");
    queue.advanceBy(4s);
    app.focusedElement->strings[AXAttribute::value] = "hunter2 and more";
    queue.advanceBy(12s);
    tracker.stop();

    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event.doc_title, "plan.md");
    EXPECT_EQ(rows[0].event.chars_added, 10);
    EXPECT_EQ(ax.valueReads, 2); // the text area twice; no secret field was asked
}
