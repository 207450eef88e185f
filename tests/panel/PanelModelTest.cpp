/*
 * Tests PanelModel alone on the fixture's virtual-time queue, with fake defaults and a counter of
 * change notifications. No loaders are attached unless a test installs a hook. The checks cover
 * the defaults of a fresh model, how the section list follows the day-dump defaults key, and how
 * records compare. They also cover when refresh publishes a change, how the heartbeat spaces its
 * periodic duties and skips only a load still in flight, how timed notices clear, that only one
 * move request runs at a time, and what reset clears and what it keeps.
 */
#include "PanelFixture.h"

#include "platform/UserDefaults.h"

using namespace std::chrono_literals;
using Section = PanelModel::Section;

namespace {

class PanelModelTest : public PanelFixture {};

// Each accessor is read once, while the table is built, before anything else touches the model.
// The row name shows which default failed.
TEST_F(PanelModelTest, AFreshModelHoldsItsDefaults)
{
    struct Row {
        const char* name;
        bool value;
        bool expected;
    };
    // The optional row ORs every optional accessor, so it is false only when all of them are
    // empty. The list and counter rows AND their checks in the same way.
    const Row rows[] = {
        {"online", model.online(), true},
        {"phoneInviteDismissed", model.phoneInviteDismissed(), true},
        {"ambientEnabled", model.ambientEnabled(), true},
        {"prefs.aiEnabled", model.prefs().aiEnabled, true},
        {"prefs.ambientBg", model.prefs().ambientBg, true},
        {"openAtLogin", model.openAtLogin(), false},
        {"showingHelp", model.showingHelp(), false},
        {"showingProfile", model.showingProfile(), false},
        {"windowOccluded", model.windowOccluded(), false},
        {"appActive", model.appActive(), false},
        {"windowKey", model.windowKey(), false},
        {"windowVisible", model.windowVisible(), false},
        {"onboardingActive", model.onboardingActive(), false},
        {"signInRequested", model.signInRequested(), false},
        {"phoneEverSeen", model.phoneEverSeen(), false},
        {"loadingCommitments", model.loadingCommitments(), false},
        {"answeringInsight", model.answeringInsight(), false},
        {"loadingProse", model.loadingProse(), false},
        {"loadingInsights", model.loadingInsights(), false},
        {"loadingLedger", model.loadingLedger(), false},
        {"rhythmRevealPending", model.rhythmRevealPending(), false},
        {"sessionRevealPending", model.sessionRevealPending(), false},
        {"summonRevealPending", model.summonRevealPending(), false},
        {"completingMove", model.completingMove(), false},
        {"composerFocusPending", model.composerFocusPending(), false},
        {"recapOpen", model.recapOpen(), false},
        {"wallDismissed", model.wallDismissed(), false},
        {"identityLoaded", model.identityLoaded(), false},
        {"prefsLoaded", model.prefsLoaded(), false},
        {"heartbeat", model.heartbeatRunning(), false},
        {"every optional absent",
            model.displayName() || model.avatar() || model.startingCommitmentId() || model.repeatingCommitmentId() || model.commitmentNotice()
                || model.editRequestId() || model.weekly() || model.monthly() || model.recommendation() || model.insights() || model.ledger()
                || model.weekLine() || model.learnedShaping() || model.learnedCloseout() || model.learnedRhythm() || model.profileAsk()
                || model.workspaceLive() || model.workspaceRecovery() || model.workspaceAddable() || model.workspaceNote() || model.moveNotice()
                || model.composerSeed() || model.handoff() || model.startSheet() || model.dump() || model.weeklyFetchedAt() || model.monthlyFetchedAt(),
            false},
        {"every list empty", model.commitments().empty() && model.policies().empty() && model.ledgerRecaps().empty() && model.commitmentQuery().empty(), true},
        {"every counter 0",
            model.editRequestNonce() == 0 && model.composerFocusRequest() == 0 && model.dumpRevision() == 0 && model.dumpRefreshRequest() == 0
                && model.heavyTick() == 0 && model.proseAnswered() == 0 && model.visibleCount() == 0,
            true},
        {"section today", model.section() == Section::today, true},
        {"settings tab general", model.settingsTab() == SettingsTab::general, true},
        {"no update", model.updatePhase() == UpdatePhase{}, true},
    };
    // EXPECT rather than ASSERT, so one run reports every wrong default.
    for (const auto& row : rows) EXPECT_EQ(row.value, row.expected) << row.name;
}

TEST_F(PanelModelTest, SectionsFollowTheDayDumpSwitchAtEachRead)
{
    const std::vector<Section> withDump{Section::today, Section::dump, Section::history, Section::insights};
    const std::vector<Section> without{Section::today, Section::history, Section::insights};
    // nav and numbered are static and read the key on each call, so a change to it takes effect
    // without rebuilding the model. Here the key has never been set.
    EXPECT_EQ(PanelModel::nav(defaults), withDump) << "absent means on";
    defaults.set("ZelkorDayDump", false);
    EXPECT_EQ(PanelModel::nav(defaults), without);
    EXPECT_EQ(PanelModel::numbered(defaults), without);
    defaults.set("ZelkorDayDump", true);
    EXPECT_EQ(PanelModel::nav(defaults), withDump);
    EXPECT_EQ(PanelModel::sectionFrom("history"), Section::history);
    // Raw names are matched exactly, so a capitalised name gives no section.
    EXPECT_EQ(PanelModel::sectionFrom("Today"), std::nullopt) << "raw values match exactly";
}

TEST_F(PanelModelTest, RecordsCompareAsTheirRulesSay)
{
    // Handoffs compare by id alone, so these two are equal although their text and lists differ.
    PanelModel::CoachHandoff a{"h1", {}, "write", {"x"}};
    PanelModel::CoachHandoff b{"h1", {}, "something else", {}};
    EXPECT_EQ(a, b) << "same id";
    PanelModel::WorkspaceLive one;
    auto other = one;
    // Changing only the skipped list makes the copy unequal, so that field takes part in the
    // comparison.
    other.skipped = {"Slack"};
    EXPECT_NE(one, other);
}

TEST_F(PanelModelTest, RefreshPublishesOnlyARealChangeAndCallsTrustGrantedOnce)
{
    // From here on refresh reads the fixture's status through the snapshot hook.
    useSnapshot();
    int granted = 0;
    model.axJustGranted = [&] { ++granted; };
    status.axTrusted = false;
    model.refresh();
    // Count taken after the first refresh. The next refresh sees an equal snapshot and must leave
    // it unchanged.
    const int afterFirst = changes;
    model.refresh();
    EXPECT_EQ(changes, afterFirst) << "an equal snapshot publishes nothing";
    // The first trusted snapshot after an untrusted one calls axJustGranted. The later refresh,
    // still trusted, does not, so the count ends at 1.
    status.axTrusted = true;
    model.refresh();
    status.pending = 3;
    model.refresh();
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(model.status().pending, 3);
}

TEST_F(PanelModelTest, HeartbeatThinsItsDutiesAndSkipsOnlyTheKindInFlight)
{
    int authorisations = 0;
    int ledgerLoads = 0;
    int commitmentLoads = 0;
    Parked<std::optional<LedgerData>> ledgers;
    model.refreshNotificationAuthorization = [&] { ++authorisations; };
    model.loadLedgerData = [&](auto done) {
        ++ledgerLoads;
        ledgers.push_back(done);
    };
    model.loadCommitmentsData = [&](auto done) {
        ++commitmentLoads;
        done(std::vector<SupabaseClient::CommitmentRow>{});
    };
    // History section with the window hidden: refresh still advances heavyTick, but none of the
    // three duties runs.
    model.setSection(Section::history);
    for (int i = 0; i < 20; ++i) model.refresh();
    EXPECT_EQ(authorisations + ledgerLoads + commitmentLoads, 0) << "a hidden burst reloads nothing";
    // Each refresh counts one heavy tick, so twenty give 20.
    EXPECT_EQ(model.heavyTick(), 20);

    // Becoming active ticks once straight away (21) and starts the heartbeat. The nine seconds
    // that follow bring ticks 22 to 30, one a second.
    model.setActive(true); // tick 21, at once
    model.setWindowVisible(true);
    queue.advanceBy(9s); // ticks 22 to 30
    // Within ticks 21 to 30, only 25 and 30 refresh the authorisation, and the ledger and
    // commitments are each loaded once.
    EXPECT_EQ(authorisations, 2) << "ticks 25 and 30";
    EXPECT_EQ(ledgerLoads, 1);
    EXPECT_EQ(commitmentLoads, 1);
    // Ten more seconds reach tick 40, which loads the commitments again. The parked ledger load
    // never answered, so the ledger is not asked a second time.
    queue.advanceBy(10s); // tick 40: the record is still in flight
    EXPECT_EQ(ledgerLoads, 1);
    EXPECT_EQ(commitmentLoads, 2) << "the commitments are not held up by the record";

    // After both calls the visible count is zero and the heartbeat has stopped, so thirty more
    // seconds leave heavyTick at 40.
    model.setActive(false);
    model.setActive(false);
    EXPECT_EQ(model.visibleCount(), 0);
    EXPECT_FALSE(model.heartbeatRunning());
    queue.advanceBy(30s);
    EXPECT_EQ(model.heavyTick(), 40);
}

TEST_F(PanelModelTest, TheTodaySectionAsksTheDumpAgainOnlyWithTheSwitchOn)
{
    // Ten refreshes on the visible today section raise one dump refresh request. With the key set
    // false, ten more raise none.
    model.setWindowVisible(true);
    for (int i = 0; i < 10; ++i) model.refresh();
    EXPECT_EQ(model.dumpRefreshRequest(), 1);
    defaults.set("ZelkorDayDump", false);
    for (int i = 0; i < 10; ++i) model.refresh();
    EXPECT_EQ(model.dumpRefreshRequest(), 1);
}

TEST_F(PanelModelTest, NoticesKeepTheirFullTimeAndEachKindItsOwnToken)
{
    // Each commitment notice shows for 4 s from when it was set. The first notice's clear falls
    // due at 4 s, finds the newer notice in place and leaves it; the second clears at 3 + 4 = 7 s.
    model.notice("Set aside.");
    queue.advanceBy(3s);
    model.notice("Put back.");
    model.setWorkspaceNote("Added Figma.");
    // The workspace note, also set at 3 s, has its own token, so the commitment notice's clear
    // leaves it alone.
    queue.advanceBy(1s); // the first notice's clear comes due and does nothing
    EXPECT_EQ(model.commitmentNotice(), std::optional<std::string>("Put back."));
    queue.advanceBy(2s);
    EXPECT_EQ(model.commitmentNotice(), std::optional<std::string>("Put back."));
    // At 7 s, 4 s after the second notice; the note is still shown here and gone by 9 s.
    queue.advanceBy(1s); // its full 4 s
    EXPECT_EQ(model.commitmentNotice(), std::nullopt);
    EXPECT_EQ(model.workspaceNote(), std::optional<std::string>("Added Figma."));
    queue.advanceBy(2s);
    EXPECT_EQ(model.workspaceNote(), std::nullopt);
}

TEST_F(PanelModelTest, OneMoveRequestAtATime)
{
    std::vector<std::function<void(std::optional<std::string>)>> asked;
    std::vector<std::string> ids;
    // The hook parks its answer, so while the first request is out, the second completeMove and
    // askForNextMove send nothing.
    model.actions.completeMove = [&](const std::optional<std::string>& id, const std::string&, auto done) {
        ids.push_back(id.value_or("none"));
        asked.push_back(done);
    };
    MoveLoop::Standing standing{"Outline the essay", Move{}, false};
    standing.move->id = "m1";
    // The standing move's id, m1, is what the one request must carry.
    model.completeMove(standing);
    model.completeMove(standing);
    model.askForNextMove();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(model.completingMove());
    // Answering posts the result. Running the queue lets the model drop the flag and show the text
    // as the move notice.
    asked[0](std::optional<std::string>("Next: draft the intro."));
    queue.runUntilIdle();
    EXPECT_FALSE(model.completingMove());
    EXPECT_EQ(model.moveNotice(), std::optional<std::string>("Next: draft the intro."));
    EXPECT_EQ(ids, std::vector<std::string>{"m1"});
}

TEST_F(PanelModelTest, ResetClearsTheAccountAndKeepsTheWindow)
{
    // Sets account state and window state together. Reset should clear the first and keep the
    // theme and settings tab.
    model.setDisplayName(std::string("Ada"));
    model.setPhoneEverSeen(true);
    model.setWeekLine(std::string("3 of 4 this week"));
    model.setHandoff(PanelModel::CoachHandoff{"h1", {}, "text", {}});
    model.setComposerSeed(std::string("Write"));
    model.setRepeatingCommitmentId(std::string("c1"));
    model.requestEdit("c2");
    model.notice("Set aside.");
    model.publishDump(DayDumpTurn{}, true);
    model.setSection(Section::insights);
    model.setProfileAsk(PanelModel::ProfileAsk::bestTime);
    model.setStartingCommitmentId(std::string("c3"));
    model.setSignInRequested(true);
    model.setTheme(ThemePref::dark);
    model.setSettingsTab(SettingsTab::coach);
    // Read before reset, which raises the dump revision by one rather than returning it to zero.
    const auto revision = model.dumpRevision();

    model.reset();

    EXPECT_EQ(model.displayName(), std::nullopt);
    EXPECT_FALSE(model.phoneEverSeen());
    EXPECT_EQ(model.weekLine(), std::nullopt);
    EXPECT_EQ(model.handoff(), std::nullopt);
    EXPECT_EQ(model.composerSeed(), std::nullopt);
    EXPECT_EQ(model.repeatingCommitmentId(), std::nullopt);
    EXPECT_EQ(model.editRequestId(), std::nullopt);
    EXPECT_EQ(model.commitmentNotice(), std::nullopt);
    EXPECT_FALSE(model.dumpAuthored());
    EXPECT_EQ(model.dump(), std::nullopt);
    EXPECT_EQ(model.dumpRevision(), revision + 1) << "raised, not set back";
    EXPECT_EQ(model.section(), Section::today);
    EXPECT_EQ(model.profileAsk(), std::nullopt);
    EXPECT_EQ(model.startingCommitmentId(), std::nullopt);
    EXPECT_FALSE(model.signInRequested());
    EXPECT_EQ(model.theme(), ThemePref::dark) << "the window's looks survive";
    EXPECT_EQ(model.settingsTab(), SettingsTab::coach);
}

} // namespace
