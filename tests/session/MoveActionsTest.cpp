/*
 * Tests drive MoveActions through a test backend, a coach stream opener and hooks that return
 * fixture fields or log names. Recovery requests ask the coach in "recovery" mode and answer
 * RecoveryProposal::fallback whenever no usable proposal arrives. Next-step requests use
 * "next_move" mode; they show a pause as a notice or add the step to the stored list. Taking and
 * completing steps read the stored moves, change them and write them back through writeCommitment,
 * reporting the result through a notice that logs "none" on success. Answers set with answerOnce
 * are used in order, while answer sets a reply that lasts.
 */
#include "FakeCoachStream.h"
#include "SessionRoadsRig.h"
#include "records/MoveLoop.h"
#include "session/MoveActions.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace std::chrono_literals;
using Call = FakeSessionBackend::Call;

namespace {

const char* kProposal = R"({"proposal":{"nextAction":"Open the outline","kind":"move"}})";

class MoveActionsTest : public ::testing::Test, protected SessionRoadsRig {
protected:
    MoveActionsTest()
    {
        // The provider answers with the rig's token; resetting that token makes saving a step
        // fail.
        actions->tokenProvider = [this](auto answer) { answer(token); };
        auto& h = actions->hooks;
        h.live = [this] { return live; };
        h.aiEnabled = [this] { return ai; };
        // Focus is fixed, so any snapshot that includes focus carries app Editor.
        h.liveFocus = [] { return std::optional<json>(json{{"app", "Editor"}}); };
        h.refreshReaderSoon = [this] { log.push_back("reader.refreshSoon"); };
        h.armCoachDismissAfterAct = [this] { log.push_back("armDismiss"); };
        live = running("s1", queue.now() - 10min);
        // By default, every write of the step list succeeds.
        backend.answer(Call::writeCommitment, 200, R"([{"id":"c-s1"}])");
    }

    // The fetch answers one row whose moves field is the given list.
    void storedMoves(const json& moves) { backend.answer(Call::fetchMoves, 200, json::array({{{"moves", moves}, {"updated_at", "2026-01-01T09:00:00Z"}}}).dump()); }
    // Returns the moves field of the body of the n-th writeCommitment request.
    json written(std::size_t n = 0) const { return FakeSessionBackend::bodyOf(backend.requestsOf(Call::writeCommitment).at(n))["moves"]; }
    json snapshotSent(std::size_t n = 0) const { return FakeSessionBackend::bodyOf(backend.requestsOf(Call::qelAI).at(n))["snapshot"]; }

    std::function<void(RecoveryProposal)> collect()
    {
        return [this](RecoveryProposal p) { proposals.push_back(std::move(p)); };
    }
    MoveActions::Notice notice()
    {
        // A nullopt notice, which means success, is logged as "none".
        return [this](std::optional<std::string> text) { notices.push_back(text.value_or("none")); };
    }

    // Built from rig members, which already exist because base classes are constructed before
    // members.
    std::shared_ptr<MoveActions> actions = std::make_shared<MoveActions>(supa, controller, did, queue, queue.clock());
    FakeCoachStreams streams;
    bool ai = true;
    std::vector<RecoveryProposal> proposals;
    std::vector<std::string> notices;
};

TEST_F(MoveActionsTest, TheRecoverySnapshotCarriesTheSessionAndItsLimits)
{
    const WallTime nineThirty = queue.now();
    SessionView::Active s = running("s1", nineThirty, 90);
    // A 20-minute pause within the 80 minutes since the start leaves 60 elapsed minutes.
    s.pauses = {{nineThirty + 30min, nineThirty + 50min, std::nullopt}};
    // Only the last five of the seven earlier moves are sent as alreadySuggested, and moveNumber
    // is seven plus one.
    s.priorMoves = {"a", "b", "c", "d", "e", "f", "g"};
    s.expectedApps = {"Editor"};
    s.firstAction = "Open the draft";
    // Trimming leaves 310 characters, which are then cut to 300.
    const std::string longNote = "  " + std::string(310, 'n') + " ";
    json snap = MoveActions::recoverySnapshot(s, StuckReason::interruption, longNote, std::nullopt, nineThirty + 80min);
    EXPECT_EQ(snap["category"], "interruption");
    EXPECT_EQ(snap["note"], std::string(300, 'n'));
    EXPECT_EQ(snap["elapsedMinutes"], 60);
    EXPECT_EQ(snap["alreadySuggested"], json({"c", "d", "e", "f", "g"}));
    EXPECT_EQ(snap["moveNumber"], 8);
    EXPECT_EQ(snap["expectedApps"], json({"Editor"}));
    EXPECT_EQ(snap["firstAction"], "Open the draft");
    // A key with no value, like the websites here or the absent focus, is left out of the
    // snapshot.
    EXPECT_FALSE(snap.contains("expectedWebsites"));
    EXPECT_FALSE(snap.contains("focus"));

    // A blank note is left out; an open pause counts up to now.
    s.pauses = {{nineThirty + 30min, std::nullopt, std::nullopt}};
    // The open pause runs from minute 30 up to now at minute 80, so 50 minutes are paused and 30
    // are elapsed.
    snap = MoveActions::recoverySnapshot(s, StuckReason::tooLarge, "   ", std::nullopt, nineThirty + 80min);
    EXPECT_FALSE(snap.contains("note"));
    EXPECT_EQ(snap["elapsedMinutes"], 30);
    // Reasons are sent as snake_case names.
    EXPECT_EQ(snap["category"], "too_large");
}

TEST_F(MoveActionsTest, WithCoachAIOffTheFallbackComesAtOnceAndNothingIsAsked)
{
    ai = false;
    // With AI off the fallback arrives synchronously, before the queue runs.
    actions->stuckMove(StuckReason::depleted, std::nullopt, std::nullopt, collect());
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0], RecoveryProposal::fallback(StuckReason::depleted));
    actions->askNextMove(notice());
    queue.runUntilIdle();
    // askNextMove reports success with no text and sends no coach request.
    EXPECT_EQ(notices, (std::vector<std::string>{"none"}));
    EXPECT_EQ(backend.count(Call::qelAI), 0u);
}

TEST_F(MoveActionsTest, AnUnstreamedStuckRequestAnswersTheCoachsProposalOrTheFallback)
{
    // The three queued answers are used in order: a proposal, a server error, then a blank action.
    backend.answerOnce(Call::qelAI, 200, kProposal);
    backend.answerOnce(Call::qelAI, 500, "{}");
    backend.answerOnce(Call::qelAI, 200, R"({"proposal":{"nextAction":"   "}})");
    for (int i = 0; i < 3; ++i) actions->stuckMove(StuckReason::avoiding, "stuck on intro", std::nullopt, collect());
    queue.runUntilIdle();
    ASSERT_EQ(proposals.size(), 3u);
    EXPECT_EQ(proposals[0].nextAction, "Open the outline");
    EXPECT_TRUE(proposals[0].fromCoach);
    // The server error and the blank action both become the reason's fallback.
    EXPECT_EQ(proposals[1], RecoveryProposal::fallback(StuckReason::avoiding));
    EXPECT_EQ(proposals[2], RecoveryProposal::fallback(StuckReason::avoiding));
    EXPECT_EQ(FakeSessionBackend::bodyOf(backend.requestsOf(Call::qelAI).at(0))["mode"], "recovery");
    EXPECT_EQ(snapshotSent()["note"], "stuck on intro");
    EXPECT_EQ(snapshotSent()["focus"], json({{"app", "Editor"}}));
}

TEST_F(MoveActionsTest, AStreamThatFailsBeforeAnyTextIsAskedAgainUnstreamedAndAfterTextEndsWithTheFallback)
{
    // Streams come from the test opener, so each stream request hands the test a stream it can
    // drive.
    actions->hooks.openStream = streams.opener();
    backend.answer(Call::qelAI, 200, kProposal);
    std::vector<std::string> said;
    RecoveryStreamSink sink{[&](const std::string& text) { said.push_back(text); }};

    actions->stuckMove(StuckReason::other, std::nullopt, sink, collect());
    queue.runUntilIdle();
    ASSERT_EQ(streams.opened.size(), 1u);
    EXPECT_NE(streams.opened[0]->request.body.find("\"stream\":true"), std::string::npos);
    // When the stream becomes unavailable before any text, the request is asked again without
    // streaming, and kProposal answers it.
    streams.opened[0]->emit({CoachStream::Event::Kind::unavailable, "offline"});
    queue.runUntilIdle();
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0].nextAction, "Open the outline");
    EXPECT_EQ(backend.count(Call::qelAI), 1u);

    actions->stuckMove(StuckReason::other, std::nullopt, sink, collect());
    queue.runUntilIdle();
    // Once text has reached the sink, a lost stream ends with the fallback and no new request is
    // sent.
    streams.opened[1]->emit({CoachStream::Event::Kind::say, "Open"});
    streams.opened[1]->emit({CoachStream::Event::Kind::unavailable, "lost"});
    queue.runUntilIdle();
    EXPECT_EQ(said, (std::vector<std::string>{"Open"}));
    ASSERT_EQ(proposals.size(), 2u);
    EXPECT_EQ(proposals[1], RecoveryProposal::fallback(StuckReason::other));
    EXPECT_EQ(backend.count(Call::qelAI), 1u); // no second request

    actions->stuckMove(StuckReason::other, std::nullopt, sink, collect());
    queue.runUntilIdle();
    // A done event carries the proposal JSON and answers synchronously, with no queue run.
    streams.opened[2]->emit({CoachStream::Event::Kind::done, R"({"proposal":{"nextAction":"Streamed","kind":"pause"}})"});
    EXPECT_EQ(proposals.at(2).nextAction, "Streamed");
    EXPECT_EQ(proposals.at(2).kind, RecoveryKind::pause);
}

TEST_F(MoveActionsTest, ASecondStreamCancelsTheFirstWhichStillAnswersOnce)
{
    actions->hooks.openStream = streams.opener();
    backend.answer(Call::qelAI, 200, kProposal);
    RecoveryStreamSink sink{[](const std::string&) {}};
    std::vector<std::string> first, second;
    actions->stuckMove(StuckReason::other, std::nullopt, sink, [&](RecoveryProposal p) { first.push_back(p.nextAction); });
    queue.runUntilIdle();
    auto* earlier = streams.opened.at(0);
    EXPECT_FALSE(earlier->cancelled);
    // A second stream, opened while the first has said nothing, sends the first down the
    // unstreamed path, which kProposal answers.
    actions->stuckMove(StuckReason::other, std::nullopt, sink, [&](RecoveryProposal p) { second.push_back(p.nextAction); });
    queue.runUntilIdle();
    EXPECT_EQ(first, (std::vector<std::string>{"Open the outline"})); // unstreamed, nothing was said yet
    streams.opened.at(1)->emit({CoachStream::Event::Kind::done, kProposal});
    EXPECT_EQ(second, (std::vector<std::string>{"Open the outline"}));
    // The first callback fires only once, even after the second stream completes.
    EXPECT_EQ(first.size(), 1u);
}

TEST_F(MoveActionsTest, TakingAMoveRecordsItThenPausesOrMakesItTheStandingStep)
{
    // With an empty stored list, a move that is not a pause becomes a pending step that is written
    // back.
    storedMoves(json::array());
    actions->takeMove(StuckReason::tooLarge, "Write the intro", false, notice());
    queue.runUntilIdle();
    EXPECT_EQ(notices, (std::vector<std::string>{"none"}));
    ASSERT_EQ(backend.count(Call::writeCommitment), 1u);
    EXPECT_EQ(written()[0]["text"], "Write the intro");
    EXPECT_EQ(written()[0]["state"], "pending");
    EXPECT_EQ(log.back(), "reader.refreshSoon");

    // Taking a pause records a paused_by_user event and writes no step.
    actions->takeMove(StuckReason::depleted, "Take a break", true, notice());
    queue.runUntilIdle();
    EXPECT_EQ(didKinds(), (std::vector<std::string>{"paused_by_user"}));
    EXPECT_EQ(backend.count(Call::writeCommitment), 1u);

    // With both event calls failing, the take reports the connection notice.
    backend.answer(Call::applyEvents, 500, "{}");
    backend.answer(Call::insertEvent, 500, "");
    actions->takeMove(StuckReason::other, "x", false, notice());
    queue.runUntilIdle();
    EXPECT_EQ(notices.back(), "Couldn’t reach Zelkor. Check your connection and try again.");
}

TEST_F(MoveActionsTest, CompletingSeedsAnEmptyListWithTheStandingTextAndFinishesIt)
{
    storedMoves(json::array());
    // With no id, the empty list is seeded with the standing text and that step is marked done.
    actions->completeMove(std::nullopt, "Open the draft", notice());
    queue.runUntilIdle();
    ASSERT_EQ(written().size(), 1u);
    EXPECT_EQ(written()[0]["text"], "Open the draft");
    EXPECT_EQ(written()[0]["state"], "done");
    EXPECT_EQ(notices, (std::vector<std::string>{"none"}));
    // The reader refresh comes before the coach dismiss is armed.
    EXPECT_EQ(log, (std::vector<std::string>{"reader.refreshSoon", "armDismiss"}));

    // Every step already done: nothing written, still a success.
    storedMoves(json::array({{{"id", "m1"}, {"text", "A"}, {"state", "done"}, {"at", 1}}}));
    actions->completeMove(std::nullopt, "A", notice());
    queue.runUntilIdle();
    EXPECT_EQ(backend.count(Call::writeCommitment), 1u);
    EXPECT_EQ(notices.back(), "none");

    // A given id is marked done; without a token, the notice.
    storedMoves(json::array({{{"id", "m1"}, {"text", "A"}, {"state", "pending"}, {"at", 1}}, {{"id", "m2"}, {"text", "B"}, {"state", "pending"}, {"at", 2}}}));
    // Only m2 changes; m1 stays pending in the second write.
    actions->completeMove("m2", "B", notice());
    queue.runUntilIdle();
    EXPECT_EQ(written(1)[0]["state"], "pending");
    EXPECT_EQ(written(1)[1]["state"], "done");
    // Without a token the save fails, and the notice asks the user to press Done again.
    token.reset();
    actions->completeMove("m1", "A", notice());
    queue.runUntilIdle();
    EXPECT_EQ(notices.back(), "Couldn't save that step. Press Done again.");

    // A list that cannot be read is never overwritten.
    token = "tok";
    // When the fetch fails, nothing is written, so the stored list is not replaced.
    backend.answer(Call::fetchMoves, 500, "{}");
    actions->completeMove("m1", "A", notice());
    queue.runUntilIdle();
    EXPECT_EQ(backend.count(Call::writeCommitment), 2u);
    EXPECT_EQ(notices.back(), "Couldn't save that step. Press Done again.");
}

TEST_F(MoveActionsTest, TheNextStepIsAppendedOrAPauseShownAndTheLastEightFinishedStepsAreSent)
{
    // There are eleven finished steps, but only the last eight, step 3 to step 10, go into
    // completedMoves.
    for (int i = 0; i < 11; ++i) live->moves.push_back(Move{"m" + std::to_string(i), "step " + std::to_string(i), Move::State::done, queue.now()});
    storedMoves(MoveLoop::wire(live->moves));
    // A pause proposal shows its text as the notice and writes nothing.
    backend.answerOnce(Call::qelAI, 200, R"({"proposal":{"nextAction":"Take five","kind":"pause"}})");
    actions->askNextMove(notice());
    queue.runUntilIdle();
    EXPECT_EQ(notices, (std::vector<std::string>{"Take five"}));
    EXPECT_EQ(backend.count(Call::writeCommitment), 0u);
    EXPECT_EQ(snapshotSent()["completedMoves"].size(), 8u);
    EXPECT_EQ(snapshotSent()["completedMoves"][0], "step 3");
    EXPECT_FALSE(snapshotSent().contains("category"));
    EXPECT_EQ(FakeSessionBackend::bodyOf(backend.requestsOf(Call::qelAI).at(0))["mode"], "next_move");

    // A move proposal is appended to the list, and the notice reports success as "none".
    backend.answerOnce(Call::qelAI, 200, R"({"proposal":{"nextAction":"Write the summary"}})");
    actions->askNextMove(notice());
    queue.runUntilIdle();
    EXPECT_EQ(notices.back(), "none");
    EXPECT_EQ(written().back()["text"], "Write the summary");

    // A step already in the list adds nothing and still succeeds.
    backend.answerOnce(Call::qelAI, 200, R"({"proposal":{"nextAction":"STEP  3"}})");
    // "STEP  3" matches the finished "step 3" regardless of case and inner spacing, so nothing is
    // written.
    actions->askNextMove(notice());
    queue.runUntilIdle();
    EXPECT_EQ(notices.back(), "none");
    EXPECT_EQ(backend.count(Call::writeCommitment), 1u);

    // A coach error gives the ask-again notice.
    backend.answerOnce(Call::qelAI, 500, "{}");
    actions->askNextMove(notice());
    queue.runUntilIdle();
    EXPECT_EQ(notices.back(), "Couldn't reach the coach. Ask for the next step again in a moment.");
}

// parse trims the action, cuts it to 200 characters and cuts a question to 160. It takes the kind
// "pause" only in that exact case; without a kind, depleted gives pause and avoiding gives move. A
// blank or non-string action, a non-object proposal or a non-object reply gives nothing.
TEST(RecoveryProposalTest, TheReplyIsReadStrictlyAndTheKindFallsBackByReason)
{
    struct Case {
        const char* reply;
        StuckReason reason;
        std::optional<std::string> action;
        RecoveryKind kind;
    };
    const std::string long250 = std::string(R"({"proposal":{"nextAction":")") + std::string(250, 'a') + R"("}})";
    for (const Case& c : {Case{R"({"proposal":{"nextAction":"  Go \n"}})", StuckReason::depleted, "Go", RecoveryKind::pause},
             Case{R"({"proposal":{"nextAction":"Go"}})", StuckReason::avoiding, "Go", RecoveryKind::move},
             Case{R"({"proposal":{"nextAction":"Go","kind":"pause"}})", StuckReason::avoiding, "Go", RecoveryKind::pause},
             Case{R"({"proposal":{"nextAction":"Go","kind":"Pause"}})", StuckReason::avoiding, "Go", RecoveryKind::move},
             Case{R"({"proposal":{"nextAction":"  "}})", StuckReason::other, std::nullopt, RecoveryKind::move},
             Case{R"({"proposal":{"nextAction":5}})", StuckReason::other, std::nullopt, RecoveryKind::move},
             Case{R"({"proposal":"Go"})", StuckReason::other, std::nullopt, RecoveryKind::move},
             Case{R"([1])", StuckReason::other, std::nullopt, RecoveryKind::move},
             Case{long250.c_str(), StuckReason::other, std::string(200, 'a'), RecoveryKind::move}}) {
        const auto parsed = RecoveryProposal::parse(c.reply, c.reason);
        EXPECT_EQ(parsed.has_value(), c.action.has_value()) << c.reply;
        if (!parsed || !c.action) continue;
        EXPECT_EQ(parsed->nextAction, *c.action);
        EXPECT_EQ(parsed->kind, c.kind) << c.reply;
        EXPECT_TRUE(parsed->fromCoach);
    }
    const auto question = RecoveryProposal::parse(R"({"proposal":{"nextAction":"Go","clarifyingQuestion":")" + std::string(170, 'q') + "\"}}",
        StuckReason::other);
    EXPECT_EQ(question->clarifyingQuestion, std::string(160, 'q'));
    EXPECT_FALSE(RecoveryProposal::parse(R"({"proposal":{"nextAction":"Go","clarifyingQuestion":"  "}})", StuckReason::other)->clarifyingQuestion);
    // Across reason values 0 to 7, a fallback pauses only for depleted and interruption.
    for (int r = 0; r < 8; ++r) {
        const auto fallback = RecoveryProposal::fallback(StuckReason(r));
        EXPECT_FALSE(fallback.fromCoach);
        EXPECT_FALSE(fallback.clarifyingQuestion);
        EXPECT_EQ(fallback.kind == RecoveryKind::pause, StuckReason(r) == StuckReason::depleted || StuckReason(r) == StuckReason::interruption);
    }
}

} // namespace
