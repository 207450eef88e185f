/*
 * Drives AssistantModel through drift cards on a fake main queue whose clock the tests move by
 * hand. Each action the model calls is recorded as a string in calls, so tests can check both
 * order and counts. The action table's alwaysOffer returns whatever alwaysOffered holds at the
 * moment it is called. Its alwaysWrite parks its completion in pendingWrite, so the test decides
 * when a write finishes and with what result. onDismiss counts card closings, and each auto-close
 * delay is checked by advancing just short of its deadline and then just past it.
 */
#include "coach/AssistantModel.h"

#include "FakeDisplayOptions.h"
#include "TestMainQueue.h"
#include "interventions/InterventionCardPresenter.h"
#include "kit/Copy.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Phase = AssistantModel::Phase;
using Kind = DriftChoice::Kind;

namespace {

// Builds a drift offer with back, need and talk choices. withConfirm adds a second step whose own
// choices are need and back. page sets a page scope, which the forWork test expects to skip the
// always-allow offer.
DriftOffer offer(bool withConfirm, std::optional<DriftOffer::PageScope> page = std::nullopt)
{
    DriftOffer o;
    o.title = "YouTube again.";
    o.body = "Is it part of the report?";
    o.choices = {{Kind::back, "Back to it"}, {Kind::need, "I need it"}, {Kind::talk, "Talk"}};
    if (withConfirm) o.confirm = DriftOffer::Confirm{"Sure?", "It looked like a break.", {{Kind::need, "Yes"}, {Kind::back, "No"}}};
    o.page = page;
    return o;
}

class AssistantModelDriftTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeDisplayOptions display;
    std::vector<std::string> calls;
    // Read each time alwaysOffer runs, so setting it between two choices changes what the model is
    // offered.
    std::optional<AlwaysAllow::Offer> alwaysOffered;
    // Completion of the latest alwaysWrite, kept so a test can finish the write later with a
    // chosen result.
    std::function<void(AlwaysAllow::WriteResult)> pendingWrite;
    int dismissed = 0;
    // Declared after every field that the action lambdas reach through this, so those fields are
    // constructed before the model is.
    AssistantModel model{queue, queue.clock(), display, table()};

    AssistantActions table()
    {
        AssistantActions a;
        a.signedIn = [] { return true; };
        a.driftTalkBegan = [this] { calls.push_back("began"); };
        a.driftActivity = [this] { calls.push_back("activity"); };
        // Records the choice as its integer value, so tests compare against
        // std::to_string(int(k)).
        a.driftChoice = [this](Kind k) { calls.push_back("choice " + std::to_string(int(k))); };
        a.alwaysOffer = [this](Kind) {
            calls.push_back("offer?");
            return alwaysOffered;
        };
        a.alwaysWrite = [this](const std::string& subject, const std::optional<std::string>& bundle, bool always,
                            std::function<void(AlwaysAllow::WriteResult)> done) {
            // A missing bundle prints as "-", and a present one gives a line such as "write figma
            // com.figma always".
            calls.push_back("write " + subject + " " + bundle.value_or("-") + (always ? " always" : " session"));
            pendingWrite = std::move(done);
        };
        return a;
    }

    void SetUp() override
    {
        display.setReduceMotion(true);
        model.onDismiss = [this] { ++dismissed; };
    }
};

// Whitespace-only carried text opens a settled card that is not talking and leaves the input
// empty. Non-blank text turns the same drift into talk mode, with the text trimmed into the input
// and the talk hint shown.
TEST_F(AssistantModelDriftTest, CarriedBlankTextOpensAQuietCard)
{
    model.announceDrift(offer(false), "YouTube", " \n \n");
    ASSERT_TRUE(model.drift());
    EXPECT_FALSE(model.drift()->talking);
    EXPECT_EQ(model.phase(), Phase::settled);
    EXPECT_EQ(model.state().input, "");
    EXPECT_EQ(InterventionCardPresenter::section(model), InterventionCardPresenter::Section::drift);
    queue.advanceBy(120s);
    EXPECT_EQ(dismissed, 0); // the card waits for an answer

    model.announceDrift(offer(false), "YouTube", "  for the talk ");
    EXPECT_TRUE(model.drift()->talking);
    EXPECT_EQ(model.state().input, "for the talk");
    EXPECT_EQ(model.hint(), AssistantModel::kDriftTalkHint);
}

// With a confirm step, the first need only moves to confirming and reports that talk began. The
// second need answers the card, and because an offer exists by then, the card stays 12 s instead
// of 5 s.
TEST_F(AssistantModelDriftTest, NeedWithAConfirmStepThenAnAlwaysOffer)
{
    model.announceDrift(offer(true), "Figma", "");
    model.driftChoose(Kind::need);
    EXPECT_TRUE(model.drift()->confirming);
    EXPECT_FALSE(model.drift()->answered);
    EXPECT_EQ(calls, (std::vector<std::string>{"began"}));

    // Set only now, so the offer that is asked for on answering finds it.
    alwaysOffered = AlwaysAllow::Offer{"figma", "Figma", "com.figma"};
    model.driftChoose(Kind::need);
    EXPECT_EQ(model.drift()->answeredKind, Kind::need);
    EXPECT_EQ(model.typedLine(), Copy::driftNeedAck("Figma"));
    EXPECT_EQ(calls.back(), "choice " + std::to_string(int(Kind::need)));
    model.driftChoose(Kind::back); // answered: heard once
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "choice " + std::to_string(int(Kind::back))), 0);
    queue.advanceBy(11.9s);
    EXPECT_EQ(dismissed, 0); // 12 s with an offer
    queue.advanceBy(0.2s);
    EXPECT_EQ(dismissed, 1);
}

// With a page scope, forWork answers with the page acknowledgement and closes after 5 s. A plain
// back answer is treated as an uninvited ask.
TEST_F(AssistantModelDriftTest, AnswersWithoutAnOfferCloseAfterFiveSeconds)
{
    model.announceDrift(offer(false, DriftOffer::PageScope::video), "YouTube", "");
    model.driftChoose(Kind::forWork);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "offer?"), 0); // a page scope asks for no offer
    EXPECT_EQ(model.typedLine(), Copy::driftPageAck("YouTube", true));
    queue.advanceBy(5.1s);
    EXPECT_EQ(dismissed, 1);

    model.announceDrift(offer(false), "YouTube", "");
    model.driftChoose(Kind::back);
    EXPECT_EQ(model.typedLine(), "Back to it.");
    EXPECT_TRUE(model.isUninvitedAsk());
}

// Each talk choice reports began and then activity, and the card stays unanswered. Setting the
// same input twice reports activity only once, which gives three activity entries in all.
TEST_F(AssistantModelDriftTest, TalkTwiceAndTypingHoldsTheCatch)
{
    model.announceDrift(offer(false), "Slack", "");
    model.driftChoose(Kind::talk);
    model.driftChoose(Kind::talk);
    EXPECT_EQ(calls, (std::vector<std::string>{"began", "activity", "began", "activity"}));
    EXPECT_FALSE(model.drift()->answered);
    model.setInput("a");
    model.setInput("a");
    EXPECT_EQ(calls.back(), "activity");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "activity"), 3);

    AssistantTurnResult withProposals;
    withProposals.done = true;
    withProposals.proposals = {ShapedProposal(nlohmann::json{{"title", "x"}})};
    // A done turn that still carries proposals does not land, and talking stays on. A done turn
    // without proposals lands, types "Noted." and closes after about 7 s.
    EXPECT_FALSE(model.landDriftTurn(withProposals));
    EXPECT_TRUE(model.drift()->talking);
    AssistantTurnResult closing;
    closing.done = true;
    EXPECT_TRUE(model.landDriftTurn(closing));
    EXPECT_EQ(model.typedLine(), "Noted.");
    queue.advanceBy(7.1s);
    EXPECT_EQ(dismissed, 1);
}

// While the first write is pending, a second answerAlways writes nothing more. The refused
// completion becomes a sentence, clears busy and arms the 5 s close.
TEST_F(AssistantModelDriftTest, AlwaysAnswerWritesOnceAndSaysHowItWent)
{
    alwaysOffered = AlwaysAllow::Offer{"figma", "Figma", "com.figma"};
    model.announceDrift(offer(false), "Figma", "");
    model.driftChoose(Kind::need);
    model.answerAlways(true);
    model.answerAlways(false); // the offer is gone and a write is in flight
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.starts_with("write"); }), 1);
    EXPECT_EQ(calls.back(), "write figma com.figma always");
    pendingWrite(AlwaysAllow::WriteResult::refused(AlwaysAllow::Refusal::distractor));
    EXPECT_EQ(model.typedLine(), "Games, video and social apps can only be allowed one commitment at a time, so nothing changed.");
    EXPECT_FALSE(model.busy());
    queue.advanceBy(5.1s);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(AssistantModelDriftTest, TranscriptNotesAndOpenings)
{
    for (int i = 0; i < 13; ++i) model.noteZelkorSaid("line " + std::to_string(i));
    EXPECT_EQ(model.turns().size(), 12u);
    EXPECT_EQ(model.turns().front().at("text"), "line 1");
    model.noteZelkorSaid("   ");
    EXPECT_EQ(model.turns().back().at("text"), "line 12");

    model.announceDrift(offer(false), "Slack", "");
    model.announceAway(Away::Return{Away::Cause::idle, 600}, 1200, std::nullopt);
    EXPECT_TRUE(model.drift()); // a return from away keeps the drift beat
    model.announceStillThere();
    EXPECT_FALSE(model.drift());
}

// The start stub answers at once with whatever outcome holds, so each case sets outcome before
// startScheduled. Window closes after 5 s and Started after about 2 s. Decide opens a prepare card
// that does not auto-close, and a Failed outcome for choosePrepare surfaces its text as the error.
TEST_F(AssistantModelDriftTest, ScheduledItemAndStartReports)
{
    std::optional<StartOutcome> outcome = StartOutcome{StartOutcome::Window{}};
    AssistantActions a = table();
    std::vector<std::string> started;
    a.start = [&](const std::string& id, const std::optional<std::string>&, std::optional<CoachLaunchChoice>, std::function<void(StartOutcome)> done) {
        started.push_back(id);
        done(*outcome);
    };
    // Replaces the table given at construction, so the start stub is the one used.
    model.setActions(a);
    model.announce(Scheduler::Due{"c1", "Write", "9:30"});
    EXPECT_EQ(model.typedLine(), "9:30. Write is up.");
    model.startScheduled();
    EXPECT_EQ(started, (std::vector<std::string>{"c1"}));
    EXPECT_EQ(model.typedLine(), "Prepare is open in Zelkor. Nothing has started yet.");
    queue.advanceBy(5.1s);
    EXPECT_EQ(dismissed, 1);

    outcome = StartOutcome{StartOutcome::Started{}};
    model.announce(Scheduler::Due{"c2", "Read", "10:00"});
    model.startScheduled();
    EXPECT_EQ(model.typedLine(), "Running. Your distractions are blocked.");
    queue.advanceBy(2.1s);
    EXPECT_EQ(dismissed, 2);

    outcome = StartOutcome{StartOutcome::Decide{CoachPrepare{"c3", {"Figma"}, 1}}};
    model.announce(Scheduler::Due{"c3", "Draw", "11:00"});
    model.startScheduled();
    ASSERT_TRUE(model.state().prepare);
    queue.advanceBy(60s);
    EXPECT_EQ(dismissed, 2); // the prepare card waits
    outcome = StartOutcome{StartOutcome::Failed{"No."}};
    model.choosePrepare(CoachLaunchChoice::focus);
    EXPECT_EQ(model.error(), "No.");
}

} // namespace
