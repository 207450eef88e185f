#include "DriftRig.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr const char* kSearch = "https://www.youtube.com/results?search_query=cmake+presets";
constexpr const char* kWatch = "https://www.youtube.com/watch?v=abc123";
constexpr const char* kHome = "https://www.youtube.com/";
constexpr const char* kPoker = "https://www.pokerstars.com/";

class DriftMonitorScenario : public ::testing::Test {
protected:
    TestMainQueue queue; // first: outlives everything that posts to it
    DriftRig rig{queue};
    DriftMonitor& monitor = *rig.monitor;

    bool open() const { return monitor.openDrift().has_value(); }

    // Two episodes of Spotify, each ended by going back to Notes.
    void raiseFloorToTwo()
    {
        for (int i = 0; i < 2; ++i) {
            rig.show(DriftRig::kSpotify);
            queue.advanceBy(5s);
            ASSERT_TRUE(open());
            rig.show(DriftRig::kNotes);
            queue.advanceBy(1s);
            ASSERT_FALSE(open());
        }
        ASSERT_EQ(monitor.rungFloor(), 2);
    }
};

TEST_F(DriftMonitorScenario, RuleCatchClimbsFromTheCardToTheBlock)
{
    rig.begin();
    rig.show(DriftRig::kSpotify);
    queue.advanceBy(2.9s);
    EXPECT_FALSE(open()); // the 3 s dwell runs
    queue.advanceBy(1.5s);
    ASSERT_TRUE(open());
    EXPECT_EQ(monitor.openDrift()->index, 0);
    EXPECT_EQ(monitor.openDrift()->kind, Ladder::CatchClass::rule);
    ASSERT_EQ(rig.cards.size(), 1u);
    EXPECT_EQ(rig.cards[0].reason, "Spotify");
    EXPECT_EQ(monitor.guardState(), DriftMonitor::GuardState::drifting);
    const auto lines = rig.traceLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front().starts_with("[ladder] rule rung 0 fired at ")) << lines.front();

    queue.advanceBy(30s);
    ASSERT_EQ(rig.cards.size(), 2u);
    EXPECT_EQ(rig.cards[1].level, 1);
    EXPECT_FALSE(rig.block.isVisible());
    queue.advanceBy(30s);
    EXPECT_TRUE(rig.block.isVisible());
    EXPECT_EQ(monitor.openDrift()->index, 2);
    EXPECT_EQ(rig.cards.size(), 2u);

    // The episode reached the backend with its class, at nudge level 0.
    ASSERT_EQ(rig.inserts.size(), 1u);
    EXPECT_EQ(rig.inserts[0]["catch_class"], "rule");
    EXPECT_EQ(rig.inserts[0]["nudge_level"], 0);
    EXPECT_EQ(monitor.openDrift()->id, "d1");
}

TEST_F(DriftMonitorScenario, WithBlockingOffRungTwoIsALevelTwoCard)
{
    monitor.enforcementEnabled = false;
    rig.begin();
    rig.show(DriftRig::kSpotify);
    queue.advanceBy(65s);
    EXPECT_FALSE(rig.block.isVisible());
    ASSERT_EQ(rig.cards.size(), 3u);
    EXPECT_EQ(rig.cards[2].level, 2);
}

struct DwellRow {
    const char* name;
    std::optional<PageTab> page; // none: the puzzle game, which only the classifier flags
    std::vector<std::string> topicSites;
    Seconds dwell;
    Ladder::CatchClass kind;
};

TEST_F(DriftMonitorScenario, EachClassWaitsItsDwell)
{
    const DwellRow rows[] = {
        {"floor", PageTab{kPoker, "PokerStars"}, {}, 3s, Ladder::CatchClass::floor},
        {"rule awaiting the page judge", PageTab{kWatch, "Cat compilation - YouTube"}, {}, 6s, Ladder::CatchClass::rule},
        {"doorway", PageTab{kHome, "YouTube"}, {}, 20s, Ladder::CatchClass::doorway},
        {"dual", PageTab{kWatch, "CMake presets explained - YouTube"}, {"youtube.com"}, 30s, Ladder::CatchClass::dual},
        {"inferred", std::nullopt, {}, 30s, Ladder::CatchClass::inferred},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestMainQueue q;
        DriftRig r{q};
        r.context["topic_sites"] = row.topicSites;
        r.classifier->ask = [](auto&&, auto&&, auto&&, auto&&, ForegroundClassifier::Reply reply) { reply("distracting", 0.9); };
        r.begin();
        if (row.page) {
            r.show(DriftRig::kChrome, row.page);
        } else {
            r.show(DriftRig::kGame);
        }
        q.advanceBy(row.dwell - 0.1s);
        EXPECT_FALSE(r.monitor->openDrift());
        q.advanceBy(2.5s);
        ASSERT_TRUE(r.monitor->openDrift());
        EXPECT_EQ(r.monitor->openDrift()->kind, row.kind);
        // A floor catch starts one rung up; a dual one at the bottom.
        EXPECT_EQ(r.monitor->openDrift()->index, row.kind == Ladder::CatchClass::floor ? 1 : 0);
    }
}

TEST_F(DriftMonitorScenario, StartingRungsFollowTheFloorExceptForDualPages)
{
    rig.context["topic_sites"] = {"youtube.com"};
    rig.begin();
    raiseFloorToTwo();

    rig.showPage(kWatch, "CMake presets explained - YouTube");
    queue.advanceBy(33s);
    ASSERT_TRUE(open());
    EXPECT_EQ(monitor.openDrift()->index, 0); // dual: whatever the floor
    rig.show(DriftRig::kNotes);
    queue.advanceBy(1s);

    rig.showPage(kPoker, "PokerStars");
    queue.advanceBy(5s);
    ASSERT_TRUE(open());
    EXPECT_EQ(monitor.openDrift()->index, 2);
    EXPECT_TRUE(rig.block.isVisible());
}

TEST_F(DriftMonitorScenario, IdlePastTheGraceOpensNothing)
{
    rig.begin();
    rig.idleFor(301);
    rig.show(DriftRig::kSpotify);
    queue.advanceBy(120s);
    EXPECT_FALSE(open());
    rig.idleFor(1); // back at the keyboard: the dwell runs from here
    queue.advanceBy(15s);
    EXPECT_TRUE(open());
}

TEST_F(DriftMonitorScenario, TypingOnADualPageCreditsUntilTheBudgetIsSpent)
{
    rig.context["topic_sites"] = {"youtube.com"};
    rig.begin();
    rig.keyAgo(0.5);
    rig.showPage(kWatch, "CMake presets explained - YouTube");
    queue.advanceBy(145s); // 120 s of holds and 30 s of dwell
    EXPECT_FALSE(open());
    queue.advanceBy(8s);
    EXPECT_TRUE(open());
}

TEST_F(DriftMonitorScenario, ADoorwayCardSetAsideByAKeyComesBackAfterEightSeconds)
{
    rig.begin();
    rig.showPage(kHome, "YouTube");
    queue.advanceBy(21s);
    ASSERT_TRUE(open());
    ASSERT_EQ(rig.cards.size(), 1u);
    rig.keyAgo(0.5);
    queue.advanceBy(2s);
    EXPECT_FALSE(rig.cardShowing);
    rig.keyAgo(9);
    queue.advanceBy(2s);
    EXPECT_TRUE(rig.cardShowing);
    ASSERT_EQ(rig.cards.size(), 2u);
    EXPECT_EQ(rig.cards[1].level, 0); // the same rung
}

TEST_F(DriftMonitorScenario, ATalkHoldFreezesTheClockThenCredits)
{
    rig.begin();
    rig.show(DriftRig::kSpotify);
    queue.advanceBy(4.5s);
    ASSERT_TRUE(open());
    monitor.beginDriftHold();
    for (int i = 0; i < 5; ++i) {
        queue.advanceBy(10s);
        monitor.noteDriftActivity();
    }
    EXPECT_EQ(monitor.openDrift()->index, 0); // 50 s of talk froze the clock
    // The hold ends 20 s after the last activity and credits its 70 s at
    // once: the next rung comes 70 s after the card was shown plus 30 s.
    queue.advanceBy(40s);
    EXPECT_EQ(monitor.openDrift()->index, 0);
    queue.advanceBy(12s);
    EXPECT_EQ(monitor.openDrift()->index, 1);
}

TEST_F(DriftMonitorScenario, APageRescuedMidEpisodeEndsRescuedAndLeavesTheFloor)
{
    PageJudge::Reply answer;
    rig.pageJudge->ask = [&answer](const PageJudge::Request&, PageJudge::Reply reply) { answer = std::move(reply); };
    rig.begin();
    rig.showPage(kWatch, "Cat compilation - YouTube");
    queue.advanceBy(7s);
    ASSERT_TRUE(open());
    ASSERT_TRUE(answer);
    answer("relevant", 0.9);
    queue.runUntilIdle();
    EXPECT_FALSE(open());
    EXPECT_EQ(monitor.rungFloor(), 0);
    EXPECT_EQ(rig.backOnTask, 0);
    ASSERT_EQ(rig.closes.size(), 1u);
    EXPECT_EQ(rig.closes[0]["resolution"], "rescued");
    EXPECT_EQ(rig.closes[0]["rescue"], "judge");
    EXPECT_EQ(monitor.slipsThisSession(), 0);
}

TEST_F(DriftMonitorScenario, ReturningEndsTheEpisodeAndRaisesTheFloor)
{
    rig.begin();
    rig.show(DriftRig::kSpotify);
    queue.advanceBy(5s);
    rig.show(DriftRig::kNotes);
    queue.advanceBy(1s);
    EXPECT_FALSE(open());
    EXPECT_EQ(monitor.rungFloor(), 1);
    EXPECT_EQ(rig.backOnTask, 1);
    EXPECT_EQ(monitor.episodesThisSession(), 1);
    EXPECT_EQ(monitor.slipsThisSession(), 1);
    ASSERT_EQ(rig.closes.size(), 1u);
    EXPECT_EQ(rig.closes[0]["resolution"], "returned");
    EXPECT_EQ(monitor.guardState(), DriftMonitor::GuardState::guarding);
}

TEST_F(DriftMonitorScenario, NoStretchStartsWhileTheSessionSettles)
{
    struct Row {
        const char* name;
        Seconds sessionAge; // how long the session has been applied when the row begins
        std::function<void(DriftRig&)> arrange;
        Seconds settledAfter;
    };
    const Row rows[] = {
        {"the first 12 s of the session", 0s, [](DriftRig&) {}, 12s},
        {"20 s after the workspace settled", 13s, [](DriftRig& r) { r.monitor->noteWorkspaceSettled(); }, 20s},
        {"while the workspace is prepared", 13s, [](DriftRig& r) {
             const auto until = r.queue.now() + 40s;
             r.monitor->workspacePreparing = [&r, until] { return r.queue.now() < until; };
         }, 40s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestMainQueue q;
        DriftRig r{q};
        r.begin(row.sessionAge);
        row.arrange(r);
        // A focus change just before the end of the settling, and one after.
        q.advanceBy(row.settledAfter - 1s);
        r.show(DriftRig::kSpotify);
        q.advanceBy(1.5s);
        r.show(DriftRig::kNotes);
        r.show(DriftRig::kSpotify);
        q.advanceBy(3s);
        EXPECT_FALSE(r.monitor->openDrift()); // the stretch began after the settling
        q.advanceBy(2s);
        EXPECT_TRUE(r.monitor->openDrift());
    }
}

TEST_F(DriftMonitorScenario, TheFiveMinuteWarningComesAtThreeHundredSecondsOnce)
{
    for (const int left : {300, 301}) {
        SCOPED_TRACE(left);
        TestMainQueue q;
        DriftRig r{q};
        // Checks run every 10 s from the start; the one at 20 s finds `left`.
        r.session["planned_end"] = ISO::fmt(q.now() + 20s + std::chrono::seconds(left));
        r.begin(0s);
        q.advanceBy(20s);
        EXPECT_EQ(r.center.added.size(), left == 300 ? 1u : 0u);
        q.advanceBy(60s);
        ASSERT_EQ(r.center.added.size(), 1u);
        EXPECT_EQ(r.center.added[0].id, "block-five-left");
        EXPECT_EQ(r.center.added[0].title, "5 min left on Ship the draft");
        EXPECT_EQ(r.center.added[0].body, "Land it.");
    }
}

TEST_F(DriftMonitorScenario, OneStallOfferAfterAQuietStretch)
{
    rig.begin();
    queue.advanceBy(700s);
    EXPECT_FALSE(monitor.stallOffer());
    queue.advanceBy(40s);
    EXPECT_TRUE(monitor.stallOffer());
    queue.advanceBy(1500s);
    EXPECT_TRUE(monitor.stallOffer());
}

TEST_F(DriftMonitorScenario, TheFloorComesDownOneStepPerNineHundredSecondsOnTheWork)
{
    rig.begin();
    raiseFloorToTwo();
    queue.advanceBy(890s);
    EXPECT_EQ(monitor.rungFloor(), 2);
    queue.advanceBy(20s);
    EXPECT_EQ(monitor.rungFloor(), 1);
    queue.advanceBy(900s);
    EXPECT_EQ(monitor.rungFloor(), 0);
}

TEST_F(DriftMonitorScenario, AnOverriddenSessionStaysIdle)
{
    rig.session["override"] = true;
    rig.begin();
    rig.show(DriftRig::kSpotify);
    queue.advanceBy(60s);
    EXPECT_FALSE(open());
    EXPECT_EQ(monitor.guardState(), DriftMonitor::GuardState::idle);
    EXPECT_TRUE(rig.cards.empty());
}

TEST_F(DriftMonitorScenario, CorrectionDropsTheSubjectsMutesAndItsCheckCatchesIt)
{
    rig.begin();
    rig.show(DriftRig::kGame);
    queue.advanceBy(1s);
    const auto correctable = monitor.correctable();
    ASSERT_TRUE(correctable);
    EXPECT_EQ(correctable->subject, "org.example.Puzzle");
    EXPECT_EQ(correctable->label, "Puzzle");

    monitor.correct(*correctable);
    EXPECT_TRUE(rig.rig.store.isRestricted("c1", "org.example.Puzzle"));
    ASSERT_TRUE(monitor.lastForeground());
    EXPECT_TRUE(monitor.lastForeground()->reason); // the restriction caught it at once
    EXPECT_EQ(monitor.lastForeground()->kind, Ladder::CatchClass::rule);
    EXPECT_FALSE(monitor.correctable());

    // Taken back: the subject is the work's again, and no longer listed.
    EXPECT_EQ(monitor.corrections(), (std::vector<Correctable>{{"org.example.puzzle", "Puzzle"}}));
    monitor.undoCorrection("org.example.Puzzle");
    EXPECT_FALSE(rig.rig.store.isRestricted("c1", "org.example.Puzzle"));
    EXPECT_TRUE(monitor.corrections().empty());
    ASSERT_TRUE(monitor.lastForeground());
    EXPECT_FALSE(monitor.lastForeground()->reason);
}

// The block's plates, or any window of ours, in front: the tracker reads
// nothing, which is not the work coming back. The block stays up with the
// distraction behind it, however long, and no "returned" row is written.
TEST_F(DriftMonitorScenario, TheBlockStaysUpWhileNothingButOurOwnWindowsIsInFront)
{
    rig.begin();
    rig.show(DriftRig::kSpotify);
    queue.advanceBy(70s); // the card, then the block
    ASSERT_TRUE(rig.block.isVisible());
    ASSERT_TRUE(open());

    rig.apps.activate(AppInstance{999, "com.halvek.qel.desktop", "Zelkor"}); // the block takes the focus
    queue.advanceBy(40s);
    rig.apps.deactivate(); // the window manager names no active window
    queue.advanceBy(40s);
    EXPECT_TRUE(rig.block.isVisible());
    EXPECT_TRUE(open());
    EXPECT_TRUE(rig.closes.empty()) << rig.closes.size() << " rows closed";

    rig.show(DriftRig::kSpotify); // the distraction again: still no return
    queue.advanceBy(40s);
    EXPECT_TRUE(rig.block.isVisible());
    EXPECT_TRUE(rig.closes.empty());

    rig.show(DriftRig::kNotes); // the work in front ends it
    queue.advanceBy(1s);
    EXPECT_FALSE(rig.block.isVisible());
    ASSERT_EQ(rig.closes.size(), 1u);
    EXPECT_EQ(rig.closes[0]["resolution"], "returned");
}

// Without the block, a drift card's episode is not ended by one of our own
// windows taking the front either; nothing open is cleared as before.
TEST_F(DriftMonitorScenario, AnOpenEpisodeOutlastsOurOwnWindowInFront)
{
    rig.begin();
    rig.show(DriftRig::kSpotify);
    queue.advanceBy(5s);
    ASSERT_TRUE(open());
    ASSERT_FALSE(rig.block.isVisible());
    rig.apps.deactivate();
    queue.advanceBy(20s);
    EXPECT_TRUE(open());
    EXPECT_TRUE(rig.closes.empty());
    EXPECT_EQ(rig.backOnTask, 0);
}

} // namespace
