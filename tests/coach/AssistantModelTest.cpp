/*
 * Checks AssistantModel's openings, answers and auto-close timing against a fake main queue whose
 * monotonic and wall clocks the tests move by hand. The action table reads signedIn and account
 * live, so a test can sign out or switch account between calls. It also records workspace answers,
 * dismissals and guided-note closings for later comparison. Several tests check held closes:
 * hovering, a pointer still over the card, or typed input stops the close, and releasing it
 * restarts the full delay rather than the remainder. The default action table and the PendingAct
 * question texts are checked as well.
 */
#include "coach/AssistantModel.h"

#include "FakeDisplayOptions.h"
#include "TestMainQueue.h"
#include "TimeZoneGuard.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Phase = AssistantModel::Phase;
using ClockKind = AssistantModel::ClockKind;

namespace {

// A proposal with the three fields a reply carries; only the title varies between tests.
ShapedProposal assistantProposal(const std::string& title)
{
    return ShapedProposal(nlohmann::json{{"title", title}, {"definitionOfDone", "Sent"}, {"minimumProgress", "Outline"}});
}

class AssistantModelTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeDisplayOptions display;
    bool signedIn = true;
    std::optional<std::string> account = "user-1";
    std::vector<WorkspaceCandidateDecision> answered;
    int dismissed = 0;
    std::vector<bool> guidedClosed;
    AssistantModel model{queue, queue.clock(), display, table()};

    AssistantActions table()
    {
        AssistantActions a;
        a.signedIn = [this] { return signedIn; };
        a.accountId = [this] { return account; };
        a.answerWorkspaceAsk = [this](WorkspaceCandidateDecision d) { answered.push_back(d); };
        return a;
    }

    void SetUp() override
    {
        display.setReduceMotion(true); // lines show at once
        model.onDismiss = [this] { ++dismissed; };
        model.onGuidedNoteClosed = [this](bool acknowledged) { guidedClosed.push_back(acknowledged); };
    }
};

// A bare AssistantActions reports no full control and no live title. Each write call completes at
// once with kCannotHere. The add case also replaces the preset ids with an empty list, and
// coachWrite overwrites a prepared success with a failed result.
TEST_F(AssistantModelTest, DefaultTableChangesNothingAndSaysSo)
{
    AssistantActions defaults;
    EXPECT_FALSE(defaults.fullControl());
    EXPECT_TRUE(defaults.liveSpeechAvailable());
    EXPECT_FALSE(defaults.working().liveTitle);
    EXPECT_EQ(defaults.working().openCount, 0);
    std::optional<std::string> error;
    defaults.editCommitment("c", "title", "x", [&](std::optional<std::string> e) { error = e; });
    EXPECT_EQ(error, AssistantActions::kCannotHere);
    error.reset();
    defaults.deleteCommitment("c", [&](std::optional<std::string> e) { error = e; });
    EXPECT_EQ(error, AssistantActions::kCannotHere);
    std::vector<std::string> ids{"stale"};
    defaults.add({}, {}, [&](std::optional<std::string> e, std::vector<std::string> made) {
        error = e;
        ids = std::move(made);
    });
    EXPECT_EQ(error, AssistantActions::kCannotHere);
    EXPECT_TRUE(ids.empty());
    defaults.reorderCommitment("c", 1, std::nullopt, [&](std::optional<std::string> e, std::optional<std::int64_t>) { error = e; });
    EXPECT_EQ(error, AssistantActions::kCannotHere);
    CoachWriteResult written = CoachWriteResult::success({}, {});
    defaults.coachWrite("c", CoachWrite{CoachWrite::MarkDone{}}, [&](CoachWriteResult r) { written = std::move(r); });
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.sentence, AssistantActions::kCannotHere);
}

// Signed in, begin speaks the kAsk line and arms no clock. Signed out, it settles on kSignedOut
// and closes at exactly 4 s.
TEST_F(AssistantModelTest, BeginGreetsOrSaysSignedOut)
{
    model.begin();
    EXPECT_EQ(model.state().phase, Phase::speaking);
    EXPECT_EQ(model.writer().shown(), AssistantModel::kAsk);
    EXPECT_EQ(model.state().hint, AssistantModel::kComposerHint);
    EXPECT_FALSE(model.pendingClock());

    signedIn = false;
    model.begin();
    EXPECT_EQ(model.state().phase, Phase::settled);
    EXPECT_EQ(model.writer().shown(), AssistantModel::kSignedOut);
    queue.advanceBy(3.9s);
    EXPECT_EQ(dismissed, 0);
    queue.advanceBy(0.1s);
    EXPECT_EQ(dismissed, 1);
}

// The transcript survives a begin at 299 s but is gone by 600 s. Switching account clears it after
// only 10 s.
TEST_F(AssistantModelTest, TranscriptLivesThreeHundredSeconds)
{
    model.noteZelkorSaid("Past your plan.");
    queue.advanceBy(299s);
    model.begin();
    EXPECT_EQ(model.turns().size(), 1u);
    queue.advanceBy(301s);
    model.begin();
    EXPECT_TRUE(model.turns().empty());

    model.noteZelkorSaid("Still there?");
    account = "user-2";
    queue.advanceBy(10s);
    model.begin();
    EXPECT_TRUE(model.turns().empty()) << "another account's transcript goes whatever its age";

    for (int i = 0; i < 14; ++i) model.noteZelkorSaid("line " + std::to_string(i));
    ASSERT_EQ(model.turns().size(), AssistantModel::kTranscriptKeep);
    EXPECT_EQ(model.turns().front().at("text"), "line 2");
}

// After 10 s hovered, 4.9 s free still keeps the card and 5 s free closes it, so the delay
// restarts at 5 s once hovering ends.
TEST_F(AssistantModelTest, HeldClockWaitsThenGivesTheFullDelay)
{
    model.confirm("Counted for this session.");
    model.setHovering(true);
    queue.advanceBy(10s);
    EXPECT_EQ(dismissed, 0) << "the pointer holds the card";
    model.setHovering(false);
    queue.advanceBy(4.9s);
    EXPECT_EQ(dismissed, 0) << "the full delay starts again";
    queue.advanceBy(0.1s);
    EXPECT_EQ(dismissed, 1);
}

// setHovering(false) is never called here, so only the check of pointerIsOverCard notices the
// pointer has left. The close then lands between 5.9 s and 6.1 s after over turns false.
TEST_F(AssistantModelTest, ThePointerLeavingUnnoticedIsFoundAtThePoll)
{
    bool over = true;
    model.pointerIsOverCard = [&] { return over; };
    model.setHovering(true);
    model.confirm("Nothing changes. Keep going.");
    queue.advanceBy(8s);
    EXPECT_EQ(dismissed, 0);
    over = false;
    queue.advanceBy(1s); // the poll finds it free and re-arms
    queue.advanceBy(4.9s);
    EXPECT_EQ(dismissed, 0);
    queue.advanceBy(0.2s);
    EXPECT_EQ(dismissed, 1);
}

// Non-empty input holds the close for 20 s. After the input is cleared, the card closes between
// 5.9 s and 6.1 s later.
TEST_F(AssistantModelTest, TypingHoldsAnAcknowledgement)
{
    model.confirm("The clock keeps running.");
    model.setInput("a");
    queue.advanceBy(20s);
    EXPECT_EQ(dismissed, 0);
    model.setInput("");
    queue.advanceBy(1s);
    queue.advanceBy(4.9s);
    EXPECT_EQ(dismissed, 0);
    queue.advanceBy(0.2s);
    EXPECT_EQ(dismissed, 1);
}

// Wall time is set to 23:00 UTC on day 20000, so adding 1 h crosses midnight while adding 10 min
// does not.
TEST_F(AssistantModelTest, ProposalsParkForTheSameDayAndAccountOnly)
{
    TimeZoneGuard zone("UTC");
    queue.setWallTime(WallTime(std::chrono::hours(24 * 20000 + 23)));
    // announceStillThere keeps the offered proposals, and begin brings them back in the proposing
    // phase with their line.
    model.offerProposals({assistantProposal("Draft")}, {"item-1"}, {}, 2, "Two things.");
    model.announceStillThere();
    EXPECT_EQ(model.state().proposals.size(), 1u) << "still there keeps them";
    model.begin();
    EXPECT_EQ(model.state().phase, Phase::proposing);
    EXPECT_EQ(model.writer().shown(), "Two things.");
    ASSERT_EQ(model.state().proposals.size(), 1u);

    struct Case {
        const char* name;
        Seconds later;
        std::optional<std::string> account;
        bool restored;
    };
    // Each case parks the proposals by announcing over, then shifts wall time or account before
    // begin. Only the same account on the same day gets them back, and parked is cleared in every
    // case.
    for (const auto& c : std::vector<Case>{{"same day", 10min, "user-1", true}, {"after midnight", 1h, "user-1", false},
             {"another account", 0s, "user-2", false}}) {
        queue.setWallTime(WallTime(std::chrono::hours(24 * 20000 + 23)));
        account = "user-1";
        model.offerProposals({assistantProposal("Draft")}, {}, {}, std::nullopt, "");
        model.announceOver("5 min", "Draft");
        EXPECT_TRUE(model.state().proposals.empty()) << c.name;
        queue.shiftWall(c.later);
        account = c.account;
        model.begin();
        EXPECT_EQ(!model.state().proposals.empty(), c.restored) << c.name;
        EXPECT_FALSE(model.parked()) << c.name;
    }
}

// Each opening resets the rows of the others. The workspace question keeps overAsk but empties the
// transcript. Still there clears both questions and adds its line. Away clears stillThere. A
// guided note clears away, settles, and arms no clock.
TEST_F(AssistantModelTest, OpeningsResetTheirRows)
{
    model.announceOver("3 min", "Draft");
    model.announceWorkspaceAsk("Figma", "Draft");
    EXPECT_TRUE(model.state().overAsk) << "a workspace question leaves the past-plan question";
    EXPECT_TRUE(model.state().workspaceAsk);
    EXPECT_TRUE(model.turns().empty()) << "a workspace question empties the transcript";
    EXPECT_EQ(model.writer().shown(), "Is Figma part of the work?");

    model.announceStillThere();
    EXPECT_FALSE(model.state().overAsk);
    EXPECT_FALSE(model.state().workspaceAsk);
    EXPECT_TRUE(model.state().stillThere);
    EXPECT_EQ(model.turns().back().at("text"), "Still there?");
    EXPECT_TRUE(model.isUninvitedAsk());

    model.announceAway(Away::Return{Away::Cause::locked, 600}, 1500, std::string("Over by 2 min"));
    EXPECT_TRUE(model.state().away);
    EXPECT_FALSE(model.state().stillThere);
    EXPECT_FALSE(model.isUninvitedAsk()) << "a return from away is not an uninvited question";

    model.announceGuidedNote({FirstSession::Hint::firstCatch, "First catch", "Body"});
    EXPECT_FALSE(model.state().away);
    EXPECT_EQ(model.writer().shown(), "First catch");
    EXPECT_EQ(model.state().phase, Phase::settled);
    EXPECT_FALSE(model.pendingClock()) << "a card that waits for an answer arms no clock";
}

// Only the first dismiss reports the workspace answer, while onDismiss fires both times.
// Dismissing a guided note closes it unacknowledged, and gotItGuidedNote closes it acknowledged.
TEST_F(AssistantModelTest, DismissAnswersTheWorkspaceQuestionOnceAndClosesTheNote)
{
    model.announceWorkspaceAsk("Figma", "Draft");
    model.dismiss();
    model.dismiss();
    EXPECT_EQ(answered, std::vector{WorkspaceCandidateDecision::dismissed});
    EXPECT_EQ(dismissed, 2);

    model.announceGuidedNote({FirstSession::Hint::stuck, "Stuck?", "Body"});
    model.dismiss();
    EXPECT_EQ(guidedClosed, std::vector{false});
    model.announceGuidedNote({FirstSession::Hint::stuck, "Stuck?", "Body"});
    model.gotItGuidedNote();
    EXPECT_EQ(guidedClosed, (std::vector{false, true}));
}

// answerOver extends by its minutes and shows its acknowledgement for 5 s. clearWorkspaceAsk
// closes without recording an answer. resumeAway also extends, and its short line closes within
// 1.8 s.
TEST_F(AssistantModelTest, Answers)
{
    std::vector<int> extended;
    model.onExtend = [&](int minutes) { extended.push_back(minutes); };
    model.answerOverLand();
    EXPECT_EQ(dismissed, 0) << "no question showing";

    model.announceOver("3 min", "Draft");
    model.answerOver(10);
    EXPECT_EQ(extended, std::vector{10});
    EXPECT_EQ(model.state().ack, AssistantModel::AckBeat{"10 more minutes on the clock."});
    queue.advanceBy(5s);
    EXPECT_EQ(dismissed, 1);

    model.announceWorkspaceAsk("Figma", "Draft");
    model.clearWorkspaceAsk();
    EXPECT_TRUE(answered.empty());
    EXPECT_EQ(dismissed, 2);

    model.announceAway(Away::Return{Away::Cause::slept, 60}, 600, std::nullopt);
    model.resumeAway(5);
    EXPECT_EQ(extended, (std::vector{10, 5}));
    EXPECT_EQ(model.writer().shown(), "Running again.");
    queue.advanceBy(1.8s);
    EXPECT_EQ(dismissed, 3);
}

// Answering still there confirms once and shows its acknowledgement. The card stays open for 30 s,
// though, because the proposals still wait for an answer.
TEST_F(AssistantModelTest, StillThereOverProposalsHoldsTheCardAfterTheLine)
{
    int confirmed = 0;
    model.onStillThereConfirmed = [&] { ++confirmed; };
    model.offerProposals({assistantProposal("Draft")}, {}, {}, std::nullopt, "Here.");
    model.announceStillThere();
    model.answerStillThere();
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(model.state().ack, AssistantModel::AckBeat{"The clock keeps running."});
    queue.advanceBy(30s);
    EXPECT_EQ(dismissed, 0) << "the proposals hold the card";
}

// An empty title falls back to a generic subject. A 90-character new value is kept whole, while 91
// characters are cut to 90 plus an ellipsis inside the curly quotes.
TEST(AssistantModelPendingActTest, Questions)
{
    using P = AssistantModel::PendingAct;
    EXPECT_EQ((P{P::Delete{"c", "Draft"}}).question(), "Delete \u201CDraft\u201D? This cannot be undone.");
    EXPECT_EQ((P{P::Delete{"c", ""}}).question(), "Delete that commitment? This cannot be undone.");
    const std::string ninety(90, 'v');
    EXPECT_EQ((P{P::Edit{"c", "title", "Title", ninety}}).question(), "Change \u201CTitle\u201D to \u201C" + ninety + "\u201D?");
    EXPECT_EQ((P{P::Edit{"c", "title", "Title", ninety + "w"}}).question(), "Change \u201CTitle\u201D to \u201C" + ninety + "\u2026\u201D?");
    EXPECT_EQ((P{P::Batch{{"One", "Two"}, false}}).question(), "Before I do this:\nOne\nTwo");
    EXPECT_EQ((P{P::MoveDone{}}).question(), "Mark this step finished? It does not end the session.");
}

} // namespace
