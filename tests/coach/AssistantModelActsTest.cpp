/*
 * Exercises how AssistantModel turns the coach's replies into acts, transcript lines, reports,
 * undo offers and card dismissal, using a fake action table whose every call lands in vectors the
 * tests read back. A turn goes out through assistantTurn and waits until the test answers its
 * parked completion with reply(). Most other actions finish synchronously inside the call, so one
 * reply can run a whole batch before the next line of the test. Each test calls begin() first, and
 * TestMainQueue's clock is shared with the model so advanceBy can trigger dismiss timers and the
 * dictation ceiling.
 */
#include "coach/AssistantModel.h"

#include "FakeAudioRecorder.h"
#include "FakeDisplayOptions.h"
#include "FakeSpeechRecognizer.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Phase = AssistantModel::Phase;
using I = AssistantIntent;
using Line = CoachResultLine;

namespace {

// Builds a proposal with fixed done and minimum fields and an id equal to its title, so tests can
// drop it by name, as with dropProposal("Send").
ShapedProposal proposal(const std::string& title)
{
    ShapedProposal p(nlohmann::json{{"title", title}, {"definitionOfDone", "Sent"}, {"minimumProgress", "Outline"}});
    p.id = title;
    return p;
}

// A table that records every call; turns wait for the test to answer, and
// writes answer at once from `writes` (ok by default).
class AssistantModelActsTest : public ::testing::Test {
protected:
    // Runs the model's deferred work; its clock is handed to the model, so advanceBy and
    // runUntilIdle decide when timers and permission answers fire.
    TestMainQueue queue;
    FakeDisplayOptions display;
    // Read on each call through the captured this, so a test can flip it before begin(); tests
    // that set it false see deletes and edits held for confirmation.
    bool fullControl = true;
    // One string per side-effecting action in call order, such as "write a restore" or "reorder a
    // 2", so a test can compare the whole sequence.
    std::vector<std::string> calls;
    // Each reportResults call as a pair of turn id and JSON array; one turn can produce several
    // entries when outcomes arrive at different times.
    std::vector<std::pair<std::string, nlohmann::json>> reports;
    // Every turn payload given to assistantTurn; tests read the text of its last element to see
    // what was sent.
    std::vector<nlohmann::json> sent;
    // Completions of turns not yet answered; reply() takes the newest one.
    std::vector<AssistantActions::TurnCompletion> turns;
    // Per-commitment override for coachWrite; ids with no entry get a success whose before and
    // after are 30 and 45 planned minutes.
    std::map<std::string, CoachWriteResult> writes;
    // Keyed by the slot names "reschedule", "reorder", "delete" and "rename"; a slot with no entry
    // succeeds.
    std::map<std::string, std::optional<std::string>> failures; // slot name → error
    std::vector<std::string> sounds;
    int dismissed = 0;
    // Declared after every field its table() lambdas touch, so by member declaration order those
    // fields already exist when this initializer runs; the second hook records sound cues.
    AssistantModel model{queue, queue.clock(), display, table(), AssistantModel::Hooks{{}, [this](const std::string& cue) { sounds.push_back(cue); }}};

    // Gives nullopt when the slot has no entry, otherwise the stored error, which may itself be
    // nullopt.
    std::optional<std::string> failure(const std::string& slot) const
    {
        const auto it = failures.find(slot);
        return it == failures.end() ? std::nullopt : it->second;
    }

    // Completions here run inside the call rather than later, which is what lets one reply finish
    // a batch at once. Actions left unset, such as createWorkspace, add and startDictation, are
    // added by tests that build on table() and pass the result to setActions.
    AssistantActions table()
    {
        AssistantActions a;
        a.signedIn = [] { return true; };
        a.accountId = [] { return std::optional<std::string>("user-1"); };
        a.fullControl = [this] { return fullControl; };
        // Only parks the payload and completion; nothing answers until the test calls reply or
        // invokes the stored completion itself.
        a.assistantTurn = [this](nlohmann::json t, std::optional<AssistantStreamSink>, AssistantActions::TurnCompletion done) {
            sent.push_back(std::move(t));
            turns.push_back(std::move(done));
        };
        a.reportResults = [this](const std::string& turnId, const nlohmann::json& results) { reports.emplace_back(turnId, results); };
        a.coachWrite = [this](const std::string& id, const CoachWrite& write, std::function<void(CoachWriteResult)> done) {
            // Appends " restore" when the change holds the Restore alternative, which is how an
            // undo shows up in calls.
            calls.push_back("write " + id + (std::holds_alternative<CoachWrite::Restore>(write.change) ? " restore" : ""));
            const auto it = writes.find(id);
            if (it != writes.end()) return done(it->second);
            done(CoachWriteResult::success({{"plannedMinutes", 30}}, {{"plannedMinutes", 45}}));
        };
        // Echoes the requested time back as the applied one and logs "none" when no time is given,
        // as "reschedule b none" shows.
        a.reschedule = [this](const std::string& id, const std::optional<std::string>& at, AssistantActions::RescheduleCompletion done) {
            calls.push_back("reschedule " + id + " " + at.value_or("none"));
            done(failure("reschedule"), at);
        };
        // Logs -1 when no position is given and echoes the requested position back as the applied
        // one.
        a.reorderCommitment = [this](const std::string& id, std::optional<int> position, const std::optional<std::string>&,
                                  AssistantActions::ReorderCompletion done) {
            calls.push_back("reorder " + id + " " + std::to_string(position.value_or(-1)));
            done(failure("reorder"), position);
        };
        a.deleteCommitment = [this](const std::string& id, AssistantActions::ErrorCompletion done) {
            calls.push_back("delete " + id);
            done(failure("delete"));
        };
        // A fixed title, which the delete question quotes as "Ship it".
        a.titleForCommitment = [](const std::string&) { return std::optional<std::string>("Ship it"); };
        // The facts feed the confirm questions and the undo steps: title "T a" for id a, a length
        // of 30 that reads as "30 min → 20 min", and the "09:00" and position 2 that undo writes
        // back to.
        a.commitmentFacts = [](const std::string& id) {
            return std::optional(CoachFacts{"T " + id, {}, 30, "09:00", 2});
        };
        a.control = [this](SessionControl c) { calls.push_back("control " + std::to_string(int(c))); };
        a.pauseWith = [this](const std::string& reason) { calls.push_back("pause " + reason); };
        a.publishDump = [this](const DayDumpTurn&, bool edited) { calls.push_back(edited ? "dump edited" : "dump"); };
        a.driftReason = [this](const std::string& r) { calls.push_back("reason " + r); };
        // Gives back the previous name "Old", or nullopt when a rename failure is set.
        a.renameWorkspace = [this](const std::string& id, const std::string& name) -> std::optional<std::string> {
            calls.push_back("rename " + id + " " + name);
            return failure("rename") ? std::nullopt : std::optional<std::string>("Old");
        };
        return a;
    }

    void SetUp() override
    {
        display.setReduceMotion(true);
        // Counts each time the card closes, so tests can check that it was kept open or closed
        // after a delay.
        model.onDismiss = [this] { ++dismissed; };
    }

    // Stands in for typing and pressing send in a single step.
    void say(const std::string& text)
    {
        model.setInput(text);
        model.dispatchTurn();
    }

    // ASSERT_FALSE in this void helper returns only from the helper, so the calling test carries
    // on even when no turn is pending.
    void reply(AssistantTurnResult result)
    {
        ASSERT_FALSE(turns.empty());
        auto done = std::move(turns.back());
        turns.pop_back();
        done(std::move(result), std::nullopt);
    }

    // Marks the result done with turnId "t1", which every report then carries, as
    // WritesAndTheStartReportOnlyTheirOwnOutcome checks.
    static AssistantTurnResult acts(std::vector<I> intents, std::string say = "")
    {
        AssistantTurnResult r;
        r.intents = std::move(intents);
        r.say = std::move(say);
        r.done = true;
        r.turnId = "t1";
        return r;
    }

    // Flattens each stored turn to "role: text" so a test can compare the whole transcript as one
    // vector.
    std::vector<std::string> transcript() const
    {
        std::vector<std::string> out;
        for (const auto& t : model.turns()) out.push_back(t.at("role") + ": " + t.at("text"));
        return out;
    }
};

TEST_F(AssistantModelActsTest, DispatchWritesTheTranscriptInOrder)
{
    model.begin();
    // Whitespace-only input counts as blank and sends no turn.
    model.setInput("   ");
    model.dispatchTurn();
    EXPECT_TRUE(sent.empty()); // blank sends nothing

    say("plan my morning");
    EXPECT_EQ(model.state().phase, Phase::thinking);
    // While a turn is in flight a second dispatch only keeps the new words in the input.
    say("and again");
    EXPECT_EQ(sent.size(), 1u); // a turn is in flight
    EXPECT_EQ(model.state().input, "and again");

    AssistantTurnResult shaped;
    shaped.proposals = {proposal("Draft"), proposal("Send")};
    shaped.say = "Two parts.";
    reply(shaped);
    EXPECT_EQ(model.state().phase, Phase::proposing);
    // Dropping a proposal adds a "Leave out" user line and sends nothing by itself; the next
    // dispatch sends the revision.
    model.dropProposal("Send");
    model.setInput("shorter");
    model.dispatchTurn();
    // The coach line is built from the proposal's fields, not from the reply's say text "Two
    // parts.".
    EXPECT_EQ(transcript(), (std::vector<std::string>{"user: plan my morning", "coach: I proposed: Draft. Done when: Sent. At least: Outline.",
                                "user: Leave out: Send.", "user: shorter"}));
    EXPECT_EQ(model.state().changesUsed, 1);

    AssistantTurnResult again;
    again.proposals = {proposal("Draft")};
    again.say = "Tighter.";
    reply(again);
    say("more");
    reply(again);
    say("more");
    EXPECT_EQ(model.state().changesUsed, 2); // 0 → 1 → 2, then it stays
    reply(again);
    // Once two revisions are used, no more changes can be asked for.
    EXPECT_FALSE(model.canRequestChange());
}

TEST_F(AssistantModelActsTest, TranscriptKeepsTwelveAndFailuresKeepTheWords)
{
    model.begin();
    for (int i = 0; i < 7; ++i) {
        say("turn " + std::to_string(i));
        AssistantTurnResult plain;
        plain.say = "ok " + std::to_string(i);
        reply(plain);
    }
    // Seven exchanges are trimmed to the newest twelve turns, with the last user line last.
    EXPECT_EQ(model.turns().size(), 12u);
    EXPECT_EQ(model.turns().back().at("text"), "turn 6");

    say("lost one");
    // Calling the completion with no result and an error shows kCouldNotShape and a say-again
    // hint, and the user's words stay as the newest turn.
    turns.back()(std::nullopt, std::string("Couldn\u2019t shape that. Try saying it another way."));
    EXPECT_EQ(model.writer().target(), AssistantModel::kCouldNotShape);
    EXPECT_EQ(model.state().hint, AssistantModel::kSayAgainHint);
    EXPECT_EQ(model.turns().back().at("text"), "lost one");
}

TEST_F(AssistantModelActsTest, RepliesTakeTheirRoutes)
{
    model.begin();
    say("did it");
    AssistantTurnResult question;
    question.say = "Which one?";
    question.options = {"A", "B"};
    reply(question);
    EXPECT_TRUE(model.state().coachWaiting);
    EXPECT_EQ(model.state().coachOptions, (std::vector<std::string>{"A", "B"}));
    // A reply with options leaves the coach waiting; choosing one sends it as a user turn right
    // after the question line.
    model.choose("A");
    EXPECT_EQ(transcript().back(), "user: A");
    EXPECT_EQ(transcript()[transcript().size() - 2], "coach: Which one?");

    AssistantTurnResult edit;
    edit.dumpEdit = DayDumpEdit{0, 0, 2, 0, 0};
    edit.dump = DayDumpTurn{};
    // Answers the turn that choose sent. A dump edit is published with its edited flag and plays
    // the "tap" cue.
    reply(edit);
    EXPECT_EQ(calls, (std::vector<std::string>{"dump edited"}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"tap"}));

    say("drop those");
    AssistantTurnResult droppedOnly;
    droppedOnly.dropped = {{"start_session", "not_open"}};
    droppedOnly.done = true;
    // A reply that only lists dropped acts gives a note line, shows kCouldNotShape and tells the
    // coach in a user line what did not happen.
    reply(droppedOnly);
    ASSERT_EQ(model.state().results.size(), 1u);
    EXPECT_EQ(model.state().results[0].kind, Line::Kind::note);
    EXPECT_EQ(model.writer().target(), AssistantModel::kCouldNotShape);
    EXPECT_TRUE(transcript().back().starts_with("user: (That did not happen: "));
}

TEST_F(AssistantModelActsTest, ActNowWithOneFailedWrite)
{
    writes["b"] = CoachWriteResult::failed("It is locked.");
    model.begin();
    say("shorter and set b aside");
    // One write succeeds and one fails: each act gets its own result line, and the coach is told
    // not to claim the failed one.
    reply(acts({I{I::SetLength{"a", 45}}, I{I::SetAside{"b"}}}, "Done both."));

    const auto& s = model.state();
    EXPECT_EQ(s.results, (std::vector<Line>{{"How long: 45 min.", Line::Kind::done}, {"Not done: It is locked.", Line::Kind::failed}}));
    ASSERT_TRUE(s.undoOffer);
    // The undo offer holds only the succeeded write of a, as one Restore step.
    ASSERT_EQ(s.undoOffer->steps.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<CoachUndoStep::Restore>(s.undoOffer->steps[0].value));
    EXPECT_EQ(transcript().back(), "user: (That did not work: Not done: It is locked. Do not say it was done.)");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].second, (nlohmann::json::array({{{"type", "set_length"}, {"ok", true}},
                                     {{"type", "set_aside"}, {"ok", false}, {"error", "It is locked."}}})));
    // A minute passes with no dismissal because the failed line keeps the card open.
    queue.advanceBy(60s);
    EXPECT_EQ(dismissed, 0); // a failed line holds the card

    // Undo restores a, tells the coach what was put back and closes the card about 2.3 seconds
    // later.
    model.undo();
    EXPECT_EQ(calls.back(), "write a restore");
    EXPECT_EQ(transcript().back(), "user: (I pressed Undo, so everything you just changed is back as it was. Leave it that way unless I ask again.)");
    EXPECT_EQ(model.state().results, (std::vector<Line>{{"Undone.", Line::Kind::done}}));
    queue.advanceBy(2.3s);
    EXPECT_EQ(dismissed, 1);
}

// A session act carries no line and no undo of its own: a lone pause is
// carried out as it comes, and beside a change it joins the batch while
// the Undo takes back only the change.
TEST_F(AssistantModelActsTest, APauseForACallOffersUndoOnlyForTheChangeBesideIt)
{
    model.begin();
    say("pause for a call");
    // A lone pause runs at once with no result line and no undo offer.
    reply(acts({I{I::Pause{"for a call"}}}));
    EXPECT_EQ(calls, (std::vector<std::string>{"pause for a call"}));
    EXPECT_TRUE(model.state().results.empty());
    EXPECT_FALSE(model.state().undoOffer);

    calls.clear();
    say("pause for a call then length 1 45");
    // Beside a change, the pause still runs first and the write follows; only the write gets a
    // line and an undo step.
    reply(acts({I{I::Pause{"for a call"}}, I{I::SetLength{"a", 45}}}, "Paused and shortened."));
    EXPECT_EQ(calls, (std::vector<std::string>{"pause for a call", "write a"}));
    EXPECT_EQ(model.state().results, (std::vector<Line>{{"How long: 45 min.", Line::Kind::done}}));
    ASSERT_TRUE(model.state().undoOffer);
    ASSERT_EQ(model.state().undoOffer->steps.size(), 1u);

    calls.clear();
    model.undo();
    EXPECT_EQ(calls, (std::vector<std::string>{"write a restore"})); // the pause stays
    EXPECT_EQ(model.state().results, (std::vector<Line>{{"Undone.", Line::Kind::done}}));
}

TEST_F(AssistantModelActsTest, UndoIsReversedAndCountsFailures)
{
    model.begin();
    say("move it and reschedule");
    // Reschedule first, then reorder; undo runs them in reverse.
    reply(acts({I{I::Reschedule{"a", "10:00"}}, I{I::ReorderCommitment{"a", 0, std::nullopt}}}));
    ASSERT_TRUE(model.state().undoOffer);
    // The undo offer keeps the card open at 9.9 seconds.
    queue.advanceBy(9.9s);
    EXPECT_EQ(dismissed, 0);
    calls.clear();
    failures["reorder"] = "gone";
    model.undo();
    model.undo(); // consumed: a second press does nothing
    // Undo walks the steps backwards and restores the facts' values, position 2 and "09:00"; the
    // reorder fails, yet the reschedule is still undone.
    EXPECT_EQ(calls, (std::vector<std::string>{"reorder a 2", "reschedule a 09:00"}));
    // One failed step turns the whole result into a single failed line, and busy is cleared once
    // the run ends.
    EXPECT_EQ(model.state().results, (std::vector<Line>{{"Some of that could not be undone.", Line::Kind::failed}}));
    EXPECT_FALSE(model.state().busy);
    // Told after the run, naming what stayed.
    EXPECT_EQ(transcript().back(), "user: (I pressed Undo. Everything else is back as it was, but this could not be undone: "
                                   "the new place of commitment a. Leave it that way unless I ask again.)");
}

TEST_F(AssistantModelActsTest, ConfirmFirstConfirmedAndDeclined)
{
    model.begin();
    say("finish up");
    // With full control on, marking done still waits for a yes, so the whole batch is held.
    reply(acts({I{I::MarkDone{"a"}}, I{I::SetLength{"b", 20}}}, "Marking it now."));
    ASSERT_TRUE(model.state().pendingAct);
    // The question lists each held act; the length line shows before and after from the facts, 30
    // to 20 minutes.
    EXPECT_EQ(model.state().pendingAct->question(), "Before I do this:\nMark \u201CT a\u201D done.\nHow long: 30 min \u2192 20 min.");
    EXPECT_EQ(model.writer().target(), "Nothing changes until you say so.");
    queue.advanceBy(60s);
    EXPECT_EQ(dismissed, 0); // a pending act holds the card
    // Confirming runs both writes in order but offers no undo, and the card closes about 2.3
    // seconds later.
    model.confirmAct();
    EXPECT_EQ(calls, (std::vector<std::string>{"write a", "write b"}));
    EXPECT_FALSE(model.state().undoOffer);
    queue.advanceBy(2.3s);
    EXPECT_EQ(dismissed, 1);

    say("finish again");
    reply(acts({I{I::MarkDone{"a"}}, I{I::SetLength{"b", 20}}}));
    // Cleared so the check below sees only the report sent on decline.
    reports.clear();
    // Declining leaves a note line and reports every held act as declined in one array.
    model.cancelAct();
    EXPECT_EQ(model.state().results, (std::vector<Line>{{"Left as it was.", Line::Kind::note}}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].second, (nlohmann::json::array({{{"type", "mark_done"}, {"ok", false}, {"error", "declined"}},
                                     {{"type", "set_length"}, {"ok", false}, {"error", "declined"}}})));
}

TEST_F(AssistantModelActsTest, OneDeleteWithFullControlOff)
{
    fullControl = false;
    model.begin();
    say("delete it");
    // With full control off the delete waits for a yes; the pause beside it runs and is reported
    // at once on its own.
    reply(acts({I{I::DeleteCommitment{"a"}}, I{I::Pause{"call"}}}));
    ASSERT_TRUE(model.state().pendingAct);
    // The delete question quotes the title from titleForCommitment and warns that it cannot be
    // undone.
    EXPECT_EQ(model.state().pendingAct->question(), "Delete \u201CShip it\u201D? This cannot be undone.");
    ASSERT_EQ(reports.size(), 1u); // the pause at once; the delete waits for its answer
    EXPECT_EQ(reports[0].second, (nlohmann::json::array({{{"type", "pause"}, {"ok", true}}})));
    model.confirmAct();
    // A confirmed delete shows "Gone." and reports its success in a separate report.
    EXPECT_EQ(model.writer().target(), "Gone.");
    EXPECT_EQ(reports.back().second, (nlohmann::json::array({{{"type", "delete_commitment"}, {"ok", true}}})));

    failures["delete"] = "Not while it runs.";
    say("delete it");
    reply(acts({I{I::DeleteCommitment{"a"}}}));
    // A failed delete puts the slot's error into state.error and into the report.
    model.confirmAct();
    EXPECT_EQ(model.state().error, "Not while it runs.");
    EXPECT_EQ(reports.back().second, (nlohmann::json::array({{{"type", "delete_commitment"}, {"ok", false}, {"error", "Not while it runs."}}})));
}

TEST_F(AssistantModelActsTest, ReplacedPendingActsAreReportedOnce)
{
    fullControl = false;
    model.begin();
    say("two things");
    // Two acts that both need a yes: the later one takes the pending place and the earlier one is
    // reported once as superseded.
    reply(acts({I{I::EditCommitment{"a", "firstAction", "Open"}}, I{I::MoveDone{}}}));
    EXPECT_TRUE(std::holds_alternative<AssistantModel::PendingAct::MoveDone>(model.state().pendingAct->act));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].second, (nlohmann::json::array({{{"type", "edit_commitment"}, {"ok", false}, {"error", "superseded"}}})));
    // Confirming reports only the remaining act, bringing the total to two reports.
    model.confirmAct();
    EXPECT_EQ(reports.back().second, (nlohmann::json::array({{{"type", "move_done"}, {"ok", true}}})));
    EXPECT_EQ(reports.size(), 2u);
}

// A slot that answers twice (a retry that lands after the first answer)
// does not carry the reply out twice: one write, one report.
TEST_F(AssistantModelActsTest, AReplyIsAppliedOnceHoweverOftenTheSlotAnswers)
{
    fullControl = false;
    model.begin();
    say("shorter and pause");
    ASSERT_EQ(turns.size(), 1u);
    // Copied rather than moved so the same completion can be called three times.
    const auto done = turns.back();
    done(acts({I{I::SetLength{"a", 45}}, I{I::Pause{"call"}}}), std::nullopt);
    const auto transcriptAfterFirst = transcript();
    done(acts({I{I::SetLength{"a", 45}}, I{I::Pause{"call"}}}), std::nullopt);
    // A late error after the reply must not replace the shown text with kCouldNotShape.
    done(std::nullopt, std::string("Couldn\u2019t shape that."));
    EXPECT_EQ(calls, (std::vector<std::string>{"write a", "pause call"}));
    EXPECT_EQ(reports.size(), 2u); // the pause at once, the write from its outcome
    EXPECT_EQ(transcript(), transcriptAfterFirst);
    EXPECT_NE(model.writer().target(), AssistantModel::kCouldNotShape);
}

// One by one, writes and starts are reported from their own outcome only:
// an early "ok" would stand beside the real failure, and the server keeps
// one result per turn and type.
TEST_F(AssistantModelActsTest, WritesAndTheStartReportOnlyTheirOwnOutcome)
{
    fullControl = false;
    writes["a"] = CoachWriteResult::failed("It is locked.");
    model.begin();
    say("shorter, start it and pause");
    reply(acts({I{I::SetLength{"a", 45}}, I{I::StartSession{"s", std::nullopt, std::nullopt}}, I{I::Pause{"call"}}}));
    // Results are gathered across all reports because the pause, the write and the start each
    // report when their own outcome is known.
    nlohmann::json all = nlohmann::json::array();
    for (const auto& [turn, results] : reports) {
        EXPECT_EQ(turn, "t1");
        for (const auto& result : results) all.push_back(result);
    }
    const auto ofType = [&all](const char* type) {
        nlohmann::json found = nlohmann::json::array();
        for (const auto& result : all) {
            if (result["type"] == type) found.push_back(result);
        }
        return found;
    };
    // The failed write appears only once, with its real error, and no early success beside it.
    EXPECT_EQ(ofType("set_length"), (nlohmann::json::array({{{"type", "set_length"}, {"ok", false}, {"error", "It is locked."}}})));
    ASSERT_EQ(ofType("start_session").size(), 1u);
    // The start is reported once, as failed.
    EXPECT_EQ(ofType("start_session")[0]["ok"], false);
    EXPECT_EQ(ofType("pause"), (nlohmann::json::array({{{"type", "pause"}, {"ok", true}}})));
}

TEST_F(AssistantModelActsTest, SynchronousCompletionsKeepTheOrder)
{
    model.begin();
    say("lots");
    AssistantTurnResult r = acts({I{I::StartSession{"s", std::nullopt, std::nullopt}}, I{I::SetLength{"a", 45}},
        I{I::AddCommitment{proposal("New")}}, I{I::Reschedule{"b", std::nullopt}}});
    // Acts come in as start, write, add, reschedule; only the write and the reschedule reach the
    // table.
    reply(r);
    // Starts go last, additions before them; the default add and start fail softly.
    EXPECT_EQ(calls, (std::vector<std::string>{"write a", "reschedule b none"}));
    ASSERT_EQ(reports.size(), 1u);
    // All four outcomes arrive in one report, with the add third and the start last, matching the
    // order in which they run.
    ASSERT_EQ(reports[0].second.size(), 4u);
    EXPECT_EQ(reports[0].second[2]["type"], "add_commitment");
    EXPECT_EQ(reports[0].second[3]["type"], "start_session");
    // The start's report sets the shared error to kCannotHere.
    EXPECT_EQ(model.state().error, AssistantActions::kCannotHere); // the start's own report
}

TEST_F(AssistantModelActsTest, ASetupThatCannotBeSavedTakesItsPlaceWriteBack)
{
    model.begin();
    say("save this setup");
    // The setup act first writes to a; saving then fails, so a is written back.
    reply(acts({I{I::CreateWorkspace{"a", "Deep", {"Figma"}, {"example.com"}}}}));
    // The default table saves no setups.
    EXPECT_EQ(calls, (std::vector<std::string>{"write a", "write a restore"}));
    // The failed save leaves one failed line and no undo offer, since nothing stayed changed.
    EXPECT_EQ(model.state().results, (std::vector<Line>{{"Not done: Setups are off on this Mac, so nothing changed.", Line::Kind::failed}}));
    EXPECT_FALSE(model.state().undoOffer);
}

TEST_F(AssistantModelActsTest, ASetupSavedLaterHoldsTheNextActAndIsForgottenOnUndo)
{
    AssistantActions::SetupCompletion saving;
    AssistantActions a = table();
    // The completion is kept rather than called, so the test decides when the save finishes.
    a.createWorkspace = [&](const std::optional<std::string>& name, const std::vector<std::string>& apps, const std::vector<std::string>& sites,
                            AssistantActions::SetupCompletion done) {
        calls.push_back("create " + name.value_or("") + " " + std::to_string(apps.size()) + "+" + std::to_string(sites.size()));
        saving = std::move(done);
    };
    a.forgetWorkspace = [&](const std::string& id) {
        calls.push_back("forget " + id);
        return true;
    };
    model.setActions(a);
    model.begin();
    say("save this setup and make the other longer");
    reply(acts({I{I::CreateWorkspace{"a", "Deep", {"Figma"}, {"example.com"}}}, I{I::SetLength{"b", 45}}}));
    // The setup is still being saved: the next act waits for it.
    EXPECT_EQ(calls, (std::vector<std::string>{"write a", "create Deep 1+1"}));
    EXPECT_TRUE(model.state().busy);
    ASSERT_TRUE(saving);

    // Finishing the save with an id and a name lets the held write of b run; both outcomes go out
    // in a single report.
    saving(std::pair<std::string, std::string>("W1", "Deep"));
    EXPECT_EQ(calls.back(), "write b");
    ASSERT_EQ(model.state().results.size(), 2u);
    EXPECT_EQ(model.state().results[0], (Line{"Saved the \u201CDeep\u201D setup.", Line::Kind::done}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].second, (nlohmann::json::array({{{"type", "create_workspace"}, {"ok", true}}, {{"type", "set_length"}, {"ok", true}}})));

    calls.clear();
    model.undo();
    // Undo reverses the acts, restoring b and then a, and forgets the saved setup W1 last.
    EXPECT_EQ(calls, (std::vector<std::string>{"write b restore", "write a restore", "forget W1"}));
    EXPECT_EQ(model.state().results, (std::vector<Line>{{"Undone.", Line::Kind::done}}));
}

TEST_F(AssistantModelActsTest, ProposalsOnTheCard)
{
    model.begin();
    say("write the report and send it");
    AssistantTurnResult shaped;
    shaped.proposals = {proposal("Draft")};
    // No slots left means the proposal would go over the day's limit, so the capacity line is
    // shown.
    shaped.slotsLeft = 0;
    reply(shaped);
    EXPECT_TRUE(model.exceedsDayCapacity());
    EXPECT_EQ(model.capacityLine(), "Three results are protected today. Capture this with the rest, or finish one to make room.");
    // With only one proposal there is nothing to cut, so the proposal stays.
    model.handOffCut(); // one proposal is not a cut
    EXPECT_EQ(model.state().proposals.size(), 1u);

    // Dropping the only proposal puts the user's original words back into the input.
    model.dropProposal("Draft");
    EXPECT_EQ(model.state().input, "write the report and send it") << "the user's words are back";
    EXPECT_EQ(model.writer().target(), "Your words are back. Change what was off.");

    shaped.slotsLeft = 2;
    shaped.proposals = {proposal("A"), proposal("B")};
    say("again");
    reply(shaped);
    EXPECT_FALSE(model.capacityLine());
    std::vector<std::string> added;
    AssistantActions a = table();
    // Reports no error and no new ids, so addProposals(true) has nothing to start.
    a.add = [&](std::vector<ShapedProposal> proposals, std::vector<std::string>, AssistantActions::AddCompletion done) {
        for (const auto& p : proposals) added.push_back(p.title());
        done(std::nullopt, {});
    };
    model.setActions(a);
    model.addProposals(true); // no ids came back: nothing to start
    EXPECT_EQ(added, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(model.writer().target(), "Added 2. They’re on today.");
    // Adding clears the proposals, and the card closes about 2.7 seconds later.
    EXPECT_TRUE(model.state().proposals.empty());
    queue.advanceBy(2.7s);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(AssistantModelActsTest, RecordedDictationJoinsTheTypedWords)
{
    std::function<void(bool, std::optional<std::string>)> started;
    std::function<void(std::optional<std::string>, std::optional<std::string>)> finished;
    AssistantActions a = table();
    a.startDictation = [&](std::function<void(bool, std::optional<std::string>)> done) { started = std::move(done); };
    a.finishDictation = [&](std::function<void(std::optional<std::string>, std::optional<std::string>)> done) { finished = std::move(done); };
    model.setActions(a);
    model.begin();
    model.setInput("Call Ana");
    // With no speech stream set, the mic falls back to recording through startDictation.
    model.toggleMic();
    EXPECT_EQ(model.phase(), Phase::listening);
    EXPECT_TRUE(model.usingFallback());
    ASSERT_TRUE(started);
    // A successful start plays the "mic-open" cue.
    started(true, std::nullopt);
    EXPECT_EQ(sounds, (std::vector<std::string>{"mic-open"}));
    // Sending while recording waits for the transcription; the returned text is joined to the
    // typed words with a space.
    model.send();
    EXPECT_EQ(model.phase(), Phase::transcribing);
    ASSERT_TRUE(finished);
    finished(std::string("about the draft"), std::nullopt);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].back()["text"], "Call Ana about the draft");
    EXPECT_FALSE(model.usingFallback());

    // A send while transcribing does not wait for the recording's text.
    reply(AssistantTurnResult{});
    model.setInput("Plan");
    model.toggleMic();
    started(true, std::nullopt);
    model.send();
    // A second send while transcribing sends the typed words at once, without the recording's
    // text.
    model.send();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].back()["text"], "Plan");
    // The late transcription only fills the input, because a turn is already in flight.
    finished(std::string("the week"), std::nullopt);
    EXPECT_EQ(sent.size(), 2u) << "a turn is in flight";
    EXPECT_EQ(model.state().input, "the week");

    // Recorder failures keep the card listening with the line; nothing is sent.
    reply(AssistantTurnResult{});
    model.setInput("");
    model.toggleMic();
    // A failed recorder start shows its reason as the hint.
    started(false, std::string("Zelkor needs the microphone for this. Turn it on in System Settings, Privacy, Microphone."));
    EXPECT_EQ(model.hint(), "Zelkor needs the microphone for this. Turn it on in System Settings, Privacy, Microphone.");
    model.send();
    // A failed transcription keeps the card listening with the error as the hint, and nothing is
    // sent.
    finished(std::nullopt, std::string("Couldn\u2019t catch that. Try again, or type it."));
    EXPECT_EQ(model.phase(), Phase::listening);
    EXPECT_EQ(model.hint(), "Couldn\u2019t catch that. Try again, or type it.");
    EXPECT_EQ(sent.size(), 2u);
    // Pressing the mic again leaves listening and plays "record-stop".
    model.toggleMic();
    EXPECT_EQ(model.phase(), Phase::speaking);
    EXPECT_EQ(sounds.back(), "record-stop");
}

TEST_F(AssistantModelActsTest, LiveDictationFillsTheComposerAndFallsBackToRecording)
{
    FakeAudioRecorder recorder;
    FakeMicrophoneAccess microphone{queue};
    FakeSpeechRecognizer recognizer;
    // A live stream over fakes; the microphone fake answers through the queue, so each toggle
    // needs runUntilIdle.
    SpeechStream speech{queue, queue.clock(), recorder, microphone, &recognizer};
    int recordings = 0;
    AssistantActions a = table();
    a.startDictation = [&](std::function<void(bool, std::optional<std::string>)> done) {
        ++recordings;
        done(true, std::nullopt);
    };
    model.setActions(a);
    model.setSpeech(&speech);
    model.begin();

    // Partials join what was typed; sending sends the words and stops the stream.
    model.setInput("Call Ana");
    model.toggleMic();
    queue.runUntilIdle(); // the permission answer
    ASSERT_TRUE(speech.isRunning());
    EXPECT_FALSE(model.usingFallback());
    recognizer.say("about the");
    // The newer partial replaces the older one instead of adding to it, so the typed words gain
    // "about the draft" only once.
    recognizer.say("about the draft");
    queue.runUntilIdle();
    EXPECT_EQ(model.state().input, "Call Ana about the draft");
    // Sending stops the stream and sends the joined words.
    model.send();
    EXPECT_FALSE(speech.isRunning());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].back()["text"], "Call Ana about the draft");
    reply(AssistantTurnResult{});

    // The ceiling closes the mic and keeps the words.
    model.setInput("");
    model.toggleMic();
    queue.runUntilIdle();
    recognizer.say("plan the week");
    // At the two-minute ceiling the mic closes and the heard words stay in the input.
    queue.advanceBy(120s);
    EXPECT_EQ(model.phase(), Phase::speaking);
    EXPECT_EQ(model.hint(), "The mic closed after 2 minutes. What you said is still here.");
    EXPECT_EQ(model.state().input, "plan the week");

    // A recogniser that fails before hearing anything hands over to recording.
    model.setInput("");
    model.toggleMic();
    queue.runUntilIdle();
    // A recogniser failure before any words hands over to recording, which counts one
    // startDictation call.
    recognizer.fail();
    queue.runUntilIdle();
    EXPECT_TRUE(model.usingFallback());
    EXPECT_EQ(recordings, 1);
    // Closes that recording before the next attempt.
    model.toggleMic();

    // Without a recogniser the words are recorded from the start.
    recognizer.ready = false;
    model.toggleMic();
    queue.runUntilIdle();
    EXPECT_TRUE(model.usingFallback());
    EXPECT_EQ(recordings, 2);
}

} // namespace
