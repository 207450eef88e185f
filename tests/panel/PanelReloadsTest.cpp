#include "PanelFixture.h"

using namespace std::chrono_literals;

namespace {

class PanelReloadsTest : public PanelFixture {};

TEST_F(PanelReloadsTest, AReloadWithoutItsHookRaisesNothing)
{
    // With no hooks installed every call returns early. No loading flag is raised, no fetch time
    // is set and no change is published.
    model.reloadCommitments();
    model.reloadInsights();
    model.reloadLedger();
    model.reloadWeekly(true);
    model.reloadMonthly(true);
    model.reloadLearn();
    model.respond("r1", "apply");
    model.togglePolicy("p1", false);
    EXPECT_FALSE(model.loadingCommitments() || model.loadingInsights() || model.loadingLedger() || model.answeringInsight());
    EXPECT_EQ(model.weeklyFetchedAt(), std::nullopt);
    EXPECT_EQ(changes, 0);
}

TEST_F(PanelReloadsTest, AFailedLoadKeepsTheLastGoodDataAndAnEmptyOneReplacesIt)
{
    // Each hook parks its completion; index n is the n-th call, so a test answers them in any
    // order.
    Parked<std::optional<std::vector<SupabaseClient::CommitmentRow>>> commitments;
    Parked<std::optional<InsightsData>> insights;
    Parked<std::optional<LedgerData>> ledgers;
    model.loadCommitmentsData = [&](auto done) { commitments.push_back(done); };
    model.loadInsightsData = [&](auto done) { insights.push_back(done); };
    model.loadLedgerData = [&](auto done) { ledgers.push_back(done); };
    model.reloadCommitments();
    model.reloadInsights();
    model.reloadLedger();
    // The first round answers with data, so the second round has something to keep.
    commitments[0](std::vector{commitment("c1")});
    insights[0](InsightsData{});
    ledgers[0](LedgerData{{LedgerData::Day{"2026-03-04", "Today", {}, 0, 0}}});
    queue.runUntilIdle();
    EXPECT_FALSE(model.loadingCommitments() || model.loadingInsights() || model.loadingLedger());

    model.reloadCommitments();
    model.reloadInsights();
    model.reloadLedger();
    // nullopt is a failed load: the flags drop but the shown data stays.
    commitments[1](std::nullopt);
    insights[1](std::nullopt);
    ledgers[1](std::nullopt);
    queue.runUntilIdle();
    EXPECT_EQ(model.commitments().size(), 1u) << "a failure keeps what was shown";
    EXPECT_TRUE(model.insights());
    ASSERT_TRUE(model.ledger());
    EXPECT_EQ(model.ledger()->days.size(), 1u);
    EXPECT_FALSE(model.loadingCommitments() || model.loadingInsights() || model.loadingLedger());

    model.reloadCommitments();
    // An empty vector is a real answer and replaces the list.
    commitments[2](std::vector<SupabaseClient::CommitmentRow>{});
    queue.runUntilIdle();
    EXPECT_TRUE(model.commitments().empty()) << "a real empty list is news";
}

TEST_F(PanelReloadsTest, AnAnswerOlderThanTheOnePublishedIsDroppedAndTheFlagWaitsForTheNewest)
{
    Parked<std::optional<std::vector<SupabaseClient::CommitmentRow>>> loads;
    model.loadCommitmentsData = [&](auto done) { loads.push_back(done); };
    // Two loads go out and the newer answers first, publishing "new" and clearing the flag.
    model.reloadCommitments();
    model.reloadCommitments();
    loads[1](std::vector{commitment("new")});
    queue.runUntilIdle();
    EXPECT_FALSE(model.loadingCommitments());
    // The older load's late answer is older than the one already published, so it is dropped.
    loads[0](std::vector{commitment("old")});
    queue.runUntilIdle();
    ASSERT_EQ(model.commitments().size(), 1u);
    EXPECT_EQ(model.commitments()[0].id, "new");

    // This time the older of two loads answers first. Its data is shown, but the flag waits for
    // the newest.
    model.reloadCommitments();
    model.reloadCommitments();
    loads[2](std::vector{commitment("third")});
    queue.runUntilIdle();
    EXPECT_TRUE(model.loadingCommitments()) << "the newest is still out";
    EXPECT_EQ(model.commitments()[0].id, "third");
    // Even a failed answer from the newest load clears the flag.
    loads[3](std::nullopt);
    queue.runUntilIdle();
    EXPECT_FALSE(model.loadingCommitments());
}

TEST_F(PanelReloadsTest, ReportsAreAskedWhenMissingOrStale)
{
    int weeklyAsks = 0;
    int monthlyAsks = 0;
    std::optional<PanelWeekly> weeklyAnswer = PanelWeekly{"A good week", 4};
    model.loadWeeklyData = [&](auto done) {
        ++weeklyAsks;
        done(weeklyAnswer);
    };
    model.loadMonthlyData = [&](auto done) {
        ++monthlyAsks;
        done(PanelMonthly{"March", {"Essay"}});
    };
    struct Row {
        const char* name;
        Seconds after;
        bool force;
        int weekly;
        int monthly;
    };
    // Steps are cumulative. After the forced asks at 60 s, the weekly report is stale 1800 s
    // later, at 1860 s, and is asked a third time while the monthly one is not. At 3660 s the
    // monthly one has aged 3600 s and is asked again, along with a fourth weekly ask.
    const Row rows[] = {
        {"first visit", 0s, false, 1, 1},
        {"a minute later", 60s, false, 1, 1},
        {"forced", 0s, true, 2, 2},
        {"weekly stale at 1800 s", 1800s, false, 3, 2},
        {"monthly stale at 3600 s", 1800s, false, 4, 3},
    };
    for (const auto& row : rows) {
        queue.advanceBy(row.after);
        model.reloadWeekly(row.force);
        model.reloadMonthly(row.force);
        queue.runUntilIdle();
        EXPECT_EQ(weeklyAsks, row.weekly) << row.name;
        EXPECT_EQ(monthlyAsks, row.monthly) << row.name;
    }
    // An answer of none keeps the shown report but clears its fetch time, so the following
    // unforced reload treats it as missing: asks 5 and then 6.
    weeklyAnswer.reset();
    model.reloadWeekly(true);
    queue.runUntilIdle();
    EXPECT_EQ(model.weekly()->text, "A good week") << "none keeps the old report";
    EXPECT_EQ(model.weeklyFetchedAt(), std::nullopt) << "and forgets the fetch time";
    model.reloadWeekly(false);
    // The hook answers synchronously, so the count holds without running the queue.
    EXPECT_EQ(weeklyAsks, 6) << "so the next visit asks at once";
}

TEST_F(PanelReloadsTest, TheProseCycleClosesWithTheLoadsItStarted)
{
    Parked<std::optional<PanelLearned>> learns;
    model.loadWeeklyData = [&](auto done) { done(PanelWeekly{"Week"}); };
    model.loadMonthlyData = [&](auto done) { done(PanelMonthly{"March", {"Essay"}}); };
    model.loadLearnData = [&](auto done) { learns.push_back(done); };
    // Both reports are loaded first, so in the cycle below they are fresh and skipped.
    model.reloadWeekly(false);
    model.reloadMonthly(false);
    queue.runUntilIdle();

    // Both reports fresh and no recommendation: only the learning is asked.
    model.beginProse();
    // beginProse raises loadingProse. The flag drops only when the loads started during the cycle
    // have all answered.
    EXPECT_TRUE(model.loadingProse());
    model.reloadWeekly(false);
    model.reloadMonthly(false);
    model.reloadLearn();
    learns.back()(PanelLearned{std::nullopt, {policy("p1", true)}});
    queue.runUntilIdle();
    EXPECT_FALSE(model.loadingProse()) << "the one load of the cycle answered";
    EXPECT_EQ(model.policies().size(), 1u);

    // A learn load outside a cycle is not counted. Its failed answer leaves the policies as they
    // were.
    model.reloadLearn(); // outside a cycle: counts towards none
    learns.back()(std::nullopt);
    queue.runUntilIdle();
    EXPECT_EQ(model.policies().size(), 1u) << "a failed learning load keeps the policies";
}

TEST_F(PanelReloadsTest, TheProseCycleClosesWhenEveryLoadWasSkipped)
{
    int learnAsks = 0;
    model.loadWeeklyData = [&](auto done) { done(PanelWeekly{"Week"}); };
    model.loadMonthlyData = [&](auto done) { done(PanelMonthly{"March", {"Essay"}}); };
    model.reloadWeekly(false);
    model.reloadMonthly(false);
    queue.runUntilIdle();

    // Both reports fresh and no learning hook: no load starts, none answers.
    model.beginProse();
    // There is no recommendation yet, so the cycle opens.
    EXPECT_TRUE(model.loadingProse()) << "no recommendation yet";
    model.reloadWeekly(false);
    model.reloadMonthly(false);
    model.reloadLearn();
    queue.runUntilIdle();
    // No hook and fresh reports mean no load started. The cycle still closes once the queue runs,
    // instead of waiting for answers that never come.
    EXPECT_FALSE(model.loadingProse()) << "the skeleton cannot stay";

    // The pane's three loads, each answering: the cycle closes after the last.
    Parked<std::optional<PanelLearned>> learns;
    model.loadLearnData = [&](auto done) {
        ++learnAsks;
        learns.push_back(done);
    };
    // The forced reports answer synchronously and the learn load is parked, so the cycle stays
    // open until that answer arrives.
    model.beginProse();
    model.reloadWeekly(true);
    model.reloadMonthly(true);
    model.reloadLearn();
    queue.runUntilIdle();
    EXPECT_TRUE(model.loadingProse()) << "the learning has not answered";
    learns.back()(PanelLearned{Learn::Recommendation{"r1", "Try mornings"}, {}});
    queue.runUntilIdle();
    EXPECT_FALSE(model.loadingProse());
    // The learn hook was called only once in this cycle.
    EXPECT_EQ(learnAsks, 1);
}

TEST_F(PanelReloadsTest, RespondTwiceSendsOnceAndFetchesTheNextRecommendation)
{
    int sent = 0;
    int learnLoads = 0;
    Parked<std::optional<PanelModel::Policies>> answers;
    model.answerInsight = [&](const std::string&, const std::string&, auto done) {
        ++sent;
        answers.push_back(done);
    };
    model.loadLearnData = [&](auto done) {
        ++learnLoads;
        done(PanelLearned{Learn::Recommendation{"r2", "Try mornings"}, {policy("p1", true)}});
    };
    // The first learn load supplies recommendation r2 to respond to.
    model.reloadLearn();
    queue.runUntilIdle();
    // The first respond closes the recommendation at once and sends one answer. The second, with
    // that answer in flight, sends nothing.
    model.respond("r2", "apply");
    model.respond("r2", "apply");
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(model.recommendation(), std::nullopt) << "the sheet closes at once";
    // The answer clears the answering flag and triggers a fresh learn load for the next
    // recommendation, so there are two learn loads in all.
    answers[0](PanelModel::Policies{policy("p1", true), policy("p2", true)});
    queue.runUntilIdle();
    EXPECT_FALSE(model.answeringInsight());
    EXPECT_EQ(learnLoads, 2);
}

TEST_F(PanelReloadsTest, ARefusedSwitchRevertsOnlyItsOwnChange)
{
    // Each switch parks its server answer. The list starts with both policies enabled.
    Parked<std::optional<PanelModel::Policies>> answers;
    model.loadLearnData = [&](auto done) { done(PanelLearned{std::nullopt, {policy("p1", true), policy("p2", true)}}); };
    model.setPolicyEnabled = [&](const std::string&, bool, auto done) { answers.push_back(done); };
    model.reloadLearn();
    queue.runUntilIdle();
    // Both toggles flip the shown list at once, before any answer.
    model.togglePolicy("p1", false);
    model.togglePolicy("p2", false);
    EXPECT_FALSE(model.policies()[0].enabled);
    // Refusing p1 restores only p1; p2 stays off.
    answers[0](std::nullopt); // p1 refused
    queue.runUntilIdle();
    EXPECT_TRUE(model.policies()[0].enabled);
    EXPECT_FALSE(model.policies()[1].enabled) << "the other switch stays as the user set it";
    // An id that is not in the list is still sent, so the server decides; this makes the third
    // parked answer.
    model.togglePolicy("unknown", true);
    EXPECT_EQ(answers.size(), 3u) << "an unknown id still asks the server";
}

TEST_F(PanelReloadsTest, ARecapIsAskedOncePerSessionEntry)
{
    Parked<std::optional<std::string>> asked;
    model.loadLedgerRecap = [&](const LedgerData::Entry&, auto done) { asked.push_back(done); };
    // Only a session entry has a recap to ask for. The set-aside entry is revealed first and asks
    // nothing.
    LedgerData::Entry session{.id = "s1", .title = "Essay", .kind = LedgerData::Entry::Session{"completed"}};
    LedgerData::Entry aside{.id = "aside_c1", .title = "Essay", .kind = LedgerData::Entry::SetAside{}};
    model.revealLedgerRecap(aside);
    model.revealLedgerRecap(session);
    model.revealLedgerRecap(session);
    ASSERT_EQ(asked.size(), 1u);
    // The first reveal stores the ellipsis placeholder and asks once. The second reveal of the
    // same entry asks nothing.
    EXPECT_EQ(model.ledgerRecaps().at("s1"), "\u2026");
    asked[0](std::nullopt);
    queue.runUntilIdle();
    // A failed recap is shown as the fixed no-activity sentence.
    EXPECT_EQ(model.ledgerRecaps().at("s1"), "No desktop activity was tracked for this session.");
}

TEST_F(PanelReloadsTest, IdentityIsAskedOncePerSignInAndAgainAfterAFailure)
{
    useSnapshot();
    int asks = 0;
    std::pair<std::optional<std::string>, std::optional<std::string>> answer;
    model.settings.loadAccount = [&](auto done) {
        ++asks;
        done(answer.first, answer.second);
    };
    // The snapshot still says signed out, so no identity is asked.
    model.refresh();
    EXPECT_EQ(asks, 0) << "signed out asks nothing";
    EXPECT_FALSE(model.identityLoaded());
    // Two refreshes after signing in ask once. The answer, with both fields empty, counts as a
    // failure.
    status.signedIn = true;
    model.refresh();
    model.refresh();
    queue.runUntilIdle();
    EXPECT_EQ(asks, 1);
    // The first retry comes a kIdentityRetryFirst after the failure.
    queue.advanceBy(PanelModel::kIdentityRetryFirst);
    model.refresh();
    EXPECT_EQ(asks, 2) << "a failed read is asked again after the back-off";
    // Changed before the third ask. The hook reads this pair each time it is called.
    answer = {std::string("  Ada \n"), std::nullopt};
    queue.runUntilIdle();
    // The next retry is taken after twice the first back-off.
    queue.advanceBy(PanelModel::kIdentityRetryFirst * 2);
    model.refresh();
    EXPECT_EQ(asks, 3);
    queue.runUntilIdle();
    // Whitespace around the name is trimmed before it is stored.
    EXPECT_EQ(model.displayName(), std::optional<std::string>("Ada"));
    queue.advanceBy(PanelModel::kIdentityRetryCap);
    model.refresh();
    // After a good answer, even a wait as long as the retry cap asks nothing more.
    EXPECT_EQ(asks, 3) << "a good answer stops the retries";
}

TEST_F(PanelReloadsTest, PresenceSetsThePhoneSeenForGoodAndWindowInFrontNeedsAllFour)
{
    // One phone presence row marks the phone as seen.
    std::vector<SupabaseClient::PresenceRow> rows{{"phone", std::nullopt, std::nullopt}};
    model.settings.loadPresence = [&](auto done) { done(rows); };
    model.refreshPresence();
    // A later answer with no rows does not unset it.
    rows.clear();
    model.refreshPresence();
    EXPECT_TRUE(model.phoneEverSeen());

    // windowInFront needs the app active and the window key, visible and not occluded.
    model.setAppActive(true);
    model.setWindowKey(true);
    model.setWindowVisible(true);
    EXPECT_TRUE(model.windowInFront());
    // Dropping any one condition makes it false: first occlusion, then activity with occlusion
    // restored.
    model.setWindowOccluded(true);
    EXPECT_FALSE(model.windowInFront());
    model.setWindowOccluded(false);
    model.setAppActive(false);
    EXPECT_FALSE(model.windowInFront());
}

} // namespace
