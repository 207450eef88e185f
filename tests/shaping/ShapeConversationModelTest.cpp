/*
 * Exercises the shaping conversation model in two ways. The static helpers summary, settle and
 * pruned are checked as pure functions on cards. The ShapeModelTest fixture drives the stateful
 * model through FakeShapingMoves, which records each shape, dictation start and dictation finish
 * call so the test can complete it by hand, and a TestMainQueue whose clock feeds the elapsed and
 * acceptance timers. A turn opens with send, requestChange or splitIt and closes only when the
 * recorded done callback runs. Completions and stream events that arrive after that turn closed or
 * after a reset must leave the model unchanged. ShapingRecord and ShapingProvenance payloads are
 * checked key by key.
 */
#include "shaping/ShapeConversationModel.h"

#include "FakeShapingMoves.h"
#include "TestMainQueue.h"
#include "kit/Copy.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Wraps a coach-style JSON object in a card; tests later write to raw directly to stand for a user
// edit made after the coach's version.
ShapedProposal card(nlohmann::json object) { return ShapedProposal(std::move(object)); }

// One card lists each present field under its label, in a fixed order, and ends with the minutes;
// absent fields are left out entirely. Several cards are numbered, and a card's done clause is
// added only when it has one. A 600-character title is cut so the whole summary is exactly
// kSummaryLimit long.
TEST(ShapeConversationModelTest, SummaryOfOneAndOfMany)
{
    const auto one = card({{"title", "Draft the intro"}, {"definitionOfDone", "The intro reads end to end"}, {"minimumProgress", "One paragraph"},
        {"firstAction", "Open the outline"}, {"plannedMinutes", 45}});
    EXPECT_EQ(ShapeConversationModel::summary({one}), "I proposed: Draft the intro. Done when: The intro reads end to end. At least: One paragraph. "
                                                      "First move: Open the outline. 45 minutes.");
    EXPECT_EQ(ShapeConversationModel::summary({card({{"title", "Draft"}})}), "I proposed: Draft.");
    const auto two = ShapeConversationModel::summary(
        {card({{"title", "Draft the intro"}, {"definitionOfDone", "it reads end to end"}}), card({{"title", "Send the draft"}})});
    EXPECT_EQ(two, "I proposed 2 commitments: 1) Draft the intro (done when it reads end to end). 2) Send the draft.");
    const auto longOne = ShapeConversationModel::summary({card({{"title", std::string(600, 'x')}})});
    EXPECT_EQ(longOne.size(), ShapeConversationModel::kSummaryLimit);
}

// Settle pairs prior and incoming cards by index. Fields the user changed since the coach wrote
// them stay: firstAction keeps "mine" and minutes keep 45 over the coach's 30. Untouched fields
// take the coach's new value, and keys only the incoming card has, such as expectedApps, come in.
// Only the untouched field whose value actually moved is marked, as "index.key": definitionOfDone
// went from "old" to "new", giving "0.definitionOfDone".
TEST(ShapeConversationModelTest, SettleKeepsTheUsersEditsAndMarksTheCoachsChanges)
{
    auto prior = card({{"title", "A"}, {"definitionOfDone", "old"}, {"firstAction", "coach's"}, {"plannedMinutes", 25}});
    // Writing raw after construction makes these keys differ from the coach's original, which is
    // what settle treats as the user's edit.
    prior.raw["firstAction"] = "mine"; // the user's edit
    prior.raw["plannedMinutes"] = 45;
    const auto incoming = card({{"title", "A"}, {"definitionOfDone", "new"}, {"firstAction", "coach's again"}, {"plannedMinutes", 30},
        {"expectedApps", {"Figma"}}});
    const auto settled = ShapeConversationModel::settle({prior}, {incoming});
    ASSERT_EQ(settled.cards.size(), 1u);
    EXPECT_EQ(settled.cards[0].firstAction(), "mine");
    EXPECT_EQ(settled.cards[0].plannedMinutes(), 45);
    EXPECT_EQ(settled.cards[0].expected(), (std::vector<std::string>{"Figma"}));
    EXPECT_EQ(settled.changed, (std::set<std::string>{"0.definitionOfDone"}));

    // With a different card count there is no pairing, so the incoming cards are taken whole and
    // nothing is marked changed.
    const auto differentLength = ShapeConversationModel::settle({prior}, {incoming, incoming});
    EXPECT_EQ(differentLength.cards.size(), 2u);
    EXPECT_TRUE(differentLength.changed.empty());
}

// Each row applies a user edit, settles against one incoming card, and checks the outcome kept and
// the keys marked. In the second row the user's outcome wins, so only definitionOfDone ("d" to
// "d2") is marked.
TEST(ShapeConversationModelTest, SettleRows)
{
    const auto base = card({{"title", "A"}, {"outcomeStatement", "A"}, {"definitionOfDone", "d"}, {"minimumProgress", "m"}});
    const struct {
        const char* name;
        std::function<void(ShapedProposal&)> userEdit;
        nlohmann::json incoming;
        std::string outcome;
        std::set<std::string> changed;
    } rows[] = {
        {"untouched takes the coach's revision", [](ShapedProposal&) {}, {{"outcomeStatement", "B"}, {"definitionOfDone", "d"}, {"minimumProgress", "m"}}, "B",
            {"0.outcomeStatement"}},
        {"the user's outcome stands and moves the title", [](ShapedProposal& p) { p.setText(ShapedProposal::Field::outcomeStatement, "Mine"); },
            {{"outcomeStatement", "B"}, {"definitionOfDone", "d2"}, {"minimumProgress", "m"}}, "Mine", {"0.definitionOfDone"}},
    };
    for (const auto& row : rows) {
        auto prior = base;
        row.userEdit(prior);
        const auto settled = ShapeConversationModel::settle({prior}, {card(row.incoming)});
        EXPECT_EQ(settled.cards[0].outcome(), row.outcome) << row.name;
        EXPECT_EQ(settled.changed, row.changed) << row.name;
    }
    // Settling a card whose outcome the user edited also leaves the title equal to that outcome.
    const auto edited = [&] {
        auto p = base;
        p.setText(ShapedProposal::Field::outcomeStatement, "Mine");
        return ShapeConversationModel::settle({p}, {card({{"outcomeStatement", "B"}})}).cards[0];
    }();
    EXPECT_EQ(edited.title(), "Mine");
    // No prior and no incoming cards settle to no cards.
    EXPECT_TRUE(ShapeConversationModel::settle({}, {}).cards.empty());
}

// Builds the smallest card the parser accepts, with title, definitionOfDone and minimumProgress;
// update lets extra override or add keys.
nlohmann::json shapeCard(const std::string& title, nlohmann::json extra = nlohmann::json::object())
{
    nlohmann::json out{{"title", title}, {"definitionOfDone", "Done: " + title}, {"minimumProgress", "A start"}};
    out.update(extra);
    return out;
}

// Round-trips through the string parser so the model receives exactly what a real reply would
// produce, or nullopt when the reply is unusable.
std::optional<ShapeTurnResult> reply(nlohmann::json object) { return ShapeTurnResult::parse(object.dump()); }

// Members are built in declaration order: the queue first, then the fake, the moves taken from it,
// the model on the queue's clock, and last a subscription counting each changed announcement.
class ShapeModelTest : public ::testing::Test {
protected:
    // Transcript turns are plain JSON objects with a role and a text, so they can be compared
    // directly with the turns the fake recorded.
    ShapeConversationModel::Turn user(const std::string& text) { return {{"role", "user"}, {"text", text}}; }
    ShapeConversationModel::Turn coach(const std::string& text) { return {{"role", "coach"}, {"text", text}}; }
    // The model reads both the composer text and the chip flag when it sends, so both are set
    // before send.
    void sendText(const std::string& text, bool chip = false)
    {
        model.setText(text);
        model.setAnsweringByChip(chip);
        model.send(moves);
    }
    // Completes the most recent recorded shape call with a parsed reply and no error message;
    // earlier calls stay open unless a test keeps a copy.
    void answer(nlohmann::json object) { fake.shapes.back().done(reply(std::move(object)), std::nullopt); }

    TestMainQueue queue; // first: outlives everything that posts to it
    FakeShapingMoves fake;
    ShapingMoves moves = fake.moves();
    ShapeConversationModel model{queue, queue.clock()};
    int announced = 0;
    Subscription counting = model.changed.subscribe([this] { ++announced; });
};

// Blank text sends nothing. Real text is trimmed, clears the composer and opens a turn, and a
// second send is ignored while that turn is in flight. A reply that asks a question ends the turn
// without an error. The next transcript replays the first user turn, then a coach turn joining say
// and ask with a space ("Got it. For whom?"), then the new answer. The record keeps the options
// offered and, for each answer, whether it came from a chip.
TEST_F(ShapeModelTest, SendTranscripts)
{
    sendText("   ");
    EXPECT_TRUE(fake.shapes.empty()) << "blank text sends nothing";

    sendText("  the report ");
    ASSERT_EQ(fake.shapes.size(), 1u);
    EXPECT_EQ(fake.shapes[0].turns, nlohmann::json::array({user("the report")})) << "a first message is the user's turn alone";
    EXPECT_TRUE(fake.shapes[0].sink);
    EXPECT_TRUE(model.shaping());
    EXPECT_EQ(model.text(), "");
    sendText("again");
    EXPECT_EQ(fake.shapes.size(), 1u) << "nothing while a turn is in flight";

    answer({{"say", "Got it."}, {"ask", "For whom?"}, {"options", {"Sam", "Me"}}, {"questionsLeft", 1}});
    EXPECT_FALSE(model.shaping());
    EXPECT_EQ(model.ask(), "For whom?");
    EXPECT_EQ(model.face(), ShapeConversationModel::Face::idle);
    EXPECT_FALSE(model.error()) << "a question is not a failure";

    sendText("Sam", true);
    ASSERT_EQ(fake.shapes.size(), 2u);
    EXPECT_EQ(fake.shapes[1].turns, nlohmann::json::array({user("the report"), coach("Got it. For whom?"), user("Sam")}));
    EXPECT_EQ(model.record().optionsOffered, (std::vector<std::vector<std::string>>{{"Sam", "Me"}}));
    EXPECT_EQ(model.record().answeredByChip, (std::vector<bool>{true}));
    EXPECT_EQ(model.sourceText(), "the report");

    answer({{"say", "Two things."}, {"ask", "By when?"}, {"options", {"Today"}}});
    sendText("Friday");
    // The typed answer appends false after the earlier chip answer's true.
    EXPECT_EQ(model.record().answeredByChip, (std::vector<bool>{true, false}));
    answer({{"plan", {shapeCard("A"), shapeCard("B")}}, {"slotsLeft", 3}});
    EXPECT_EQ(model.proposals().size(), 2u);
}

// With the one-result flag the request carries it, and only the first card of a three-card plan is
// kept. A reply with neither cards nor a question sets kFailure but still shows its say text and
// keeps the earlier card. An error message from the moves is shown verbatim, and a completion with
// neither a reply nor a message falls back to kFailure.
TEST_F(ShapeModelTest, OneResultKeepsTheFirstCardAndEmptyRepliesFail)
{
    model.setOneResultOnly(true);
    sendText("write and send the report");
    EXPECT_TRUE(fake.shapes[0].oneResult);
    answer({{"plan", {shapeCard("A"), shapeCard("B"), shapeCard("C")}}});
    ASSERT_EQ(model.proposals().size(), 1u);
    EXPECT_EQ(model.proposals()[0].title(), "A");

    sendText("more");
    answer({{"say", "Hmm."}});
    EXPECT_EQ(model.error(), ShapeConversationModel::kFailure);
    EXPECT_EQ(model.say(), "Hmm.");
    EXPECT_EQ(model.proposals().size(), 1u) << "the earlier card stays";
    sendText("more");
    fake.shapes.back().done(std::nullopt, std::string("You\u2019re signed out. Sign in to shape work."));
    EXPECT_EQ(model.error(), "You\u2019re signed out. Sign in to shape work.");
    sendText("more");
    fake.shapes.back().done(std::nullopt, std::nullopt);
    EXPECT_EQ(model.error(), ShapeConversationModel::kFailure);
}

// The face tracks the stream: working on send, reasoning on a thinking event, coachTurn on a say
// event, after which reasoning() reads empty. The copied sink still reaches the model, yet once
// done has run, later say and options events are ignored.
TEST_F(ShapeModelTest, StreamEventsCountOnlyWhileTheirTurnIsInFlight)
{
    sendText("the report today");
    auto sink = *fake.shapes[0].sink;
    EXPECT_EQ(model.face(), ShapeConversationModel::Face::working);
    sink.thinking("weighing");
    EXPECT_EQ(model.face(), ShapeConversationModel::Face::reasoning);
    sink.say("Here");
    EXPECT_EQ(model.face(), ShapeConversationModel::Face::coachTurn);
    EXPECT_EQ(model.reasoning(), "");
    answer({{"say", "Final."}, {"proposal", shapeCard("A")}});
    sink.say("late");
    sink.options({"x"});
    EXPECT_EQ(model.say(), "Final.") << "an event after the completion changes nothing";
    EXPECT_TRUE(model.options().empty());
}

// reset(true) ends the turn in flight, stops the timer at its last whole second and puts the sent
// words back in the composer. The old sink and done callbacks then change nothing. The second half
// shows that a revision requested after cards arrived is turned away the same way after
// reset(false).
TEST_F(ShapeModelTest, AResetTurnsAwayItsLateReplies)
{
    sendText("tidy the garage and call the bank");
    auto first = fake.shapes[0];
    queue.advanceBy(3s);
    EXPECT_EQ(model.elapsed(), 3);
    model.reset(true);
    EXPECT_FALSE(model.shaping()) << "a reset ends the turn in flight";
    EXPECT_EQ(model.text(), "tidy the garage and call the bank");
    queue.advanceBy(5s);
    EXPECT_EQ(model.elapsed(), 3) << "the timer stopped";

    first.sink->say("late words");
    first.done(reply({{"plan", {shapeCard("A"), shapeCard("B")}}}), std::nullopt);
    EXPECT_TRUE(model.proposals().empty()) << "cards of a finished conversation never come back";
    EXPECT_EQ(model.say(), "");
    EXPECT_FALSE(model.shaping());

    // The same after proposals were added: the conversation was reset and
    // a stale revision must not bring the added cards back.
    sendText("write the report");
    answer({{"proposal", shapeCard("Report")}});
    model.setText("shorter");
    model.requestChange(moves);
    auto revision = fake.shapes.back();
    model.reset(false);
    revision.done(reply({{"proposal", shapeCard("Report v2")}}), std::nullopt);
    EXPECT_TRUE(model.proposals().empty());
}

// Elapsed truncates to whole seconds (2.5 s reads 2), freezes when the reply lands and restarts
// from zero on the next send. The four-argument constructor opens already shaping, with the given
// source text and a fixed elapsed of 7 that the clock never advances.
TEST_F(ShapeModelTest, ElapsedCountsWholeSecondsOfTheTurn)
{
    sendText("the report today");
    queue.advanceBy(2.5s);
    EXPECT_EQ(model.elapsed(), 2);
    answer({{"proposal", shapeCard("A")}});
    queue.advanceBy(10s);
    EXPECT_EQ(model.elapsed(), 2) << "the reply stops it";
    sendText("again");
    EXPECT_EQ(model.elapsed(), 0) << "each turn counts from zero";

    ShapeConversationModel waiting(queue, queue.clock(), "from the gallery", 7);
    EXPECT_TRUE(waiting.shaping());
    EXPECT_EQ(waiting.sourceText(), "from the gallery");
    queue.advanceBy(3s);
    EXPECT_EQ(waiting.elapsed(), 7) << "the waiting face starts no timer";
}

// A field edit, then a change request: the transcript ends with a coach turn holding the current
// cards' summary and the trimmed user note, and the note is recorded. After the revision the
// user's minimumProgress survives, and changedFields names the coach's changed key without an
// index prefix. Two changes use the budget, so the third is refused before any call. A model with
// no cards sends no change at all.
TEST_F(ShapeModelTest, ChangeRequestsAndTheirBudget)
{
    sendText("write the report");
    answer({{"proposal", shapeCard("Report", {{"firstAction", "Open it"}})}});
    model.setField(model.proposals()[0].id, ShapedProposal::Field::minimumProgress, "One page");
    model.setText("  make it shorter ");
    model.requestChange(moves);
    ASSERT_EQ(fake.shapes.size(), 2u);
    const auto& turns = fake.shapes[1].turns;
    EXPECT_EQ(turns.back(), nlohmann::json(user("make it shorter")));
    EXPECT_EQ(turns[turns.size() - 2]["text"], ShapeConversationModel::summary(model.proposals()));
    EXPECT_EQ(model.record().changeNotes, (std::vector<std::string>{"make it shorter"}));
    answer({{"proposal", shapeCard("Report", {{"firstAction", "Open the doc"}})}});
    EXPECT_EQ(model.proposals()[0].minimumProgress(), "One page") << "the user's edit survives";
    EXPECT_EQ(model.changedFields(model.proposals()[0]), (std::set<std::string>{"firstAction"}));

    model.setText("again");
    model.requestChange(moves);
    answer({{"proposal", shapeCard("Report")}});
    EXPECT_EQ(model.changesUsed(), 2);
    model.setText("a third");
    EXPECT_FALSE(model.canRequestChange());
    model.requestChange(moves);
    EXPECT_EQ(fake.shapes.size(), 3u) << "the third is refused";

    ShapeConversationModel empty(queue, queue.clock());
    empty.setText("change");
    empty.requestChange(moves);
    EXPECT_EQ(fake.shapes.size(), 3u) << "no cards, no change";
}

// splitIt sends kSplitRequest as a user turn and drops the one-result flag even though it was set.
// It clears the cards and the split offer while the staged reply is awaited.
TEST_F(ShapeModelTest, SplitAsksForStagesWithoutTheOneResultFlag)
{
    model.setOneResultOnly(true);
    sendText("write the whole book");
    answer({{"proposal", shapeCard("Book")}, {"splitOffer", true}});
    model.splitIt(moves);
    ASSERT_EQ(fake.shapes.size(), 2u);
    EXPECT_FALSE(fake.shapes[1].oneResult);
    EXPECT_EQ(fake.shapes[1].turns.back(), nlohmann::json(user(ShapeConversationModel::kSplitRequest)));
    EXPECT_TRUE(model.proposals().empty());
    EXPECT_FALSE(model.splitOffer());
}

// Each row runs a fresh model through a two-card plan. slotsLeft 0 gives kDailyLimit, 1 slot for 2
// cards gives the partial-cap copy, and both a missing count and 2 slots for 2 cards give no line.
// value_or(-1) only labels the missing-count row in failure output.
TEST_F(ShapeModelTest, CapacityLines)
{
    const struct {
        std::optional<int> slotsLeft;
        std::optional<std::string> line;
    } rows[] = {
        {0, std::string(ShapeConversationModel::kDailyLimit)},
        {1, Copy::dumpCapPartial(1, 2)},
        {std::nullopt, std::nullopt},
        {2, std::nullopt},
    };
    for (const auto& row : rows) {
        ShapeConversationModel m(queue, queue.clock());
        m.setText("two things");
        m.send(moves);
        auto object = nlohmann::json{{"plan", {shapeCard("A"), shapeCard("B")}}};
        if (row.slotsLeft) object["slotsLeft"] = *row.slotsLeft;
        fake.shapes.back().done(reply(object), std::nullopt);
        EXPECT_EQ(m.capacityLine(), row.line) << row.slotsLeft.value_or(-1);
    }
    EXPECT_EQ(Copy::dumpCapPartial(1, 2), "Today has one slot left and this is 2 results. Drop one, or capture the rest with the day.");
}

// Timeline: the first cards arrive at 1 s, the revision is asked at 3 s and lands at 4.5 s, and
// sealing happens at 4.75 s, so msToAccept is 4750 - 1000 = 3750. Removing one expected app shows
// up in workspaceRemoved. The three turns are the first message, the coach's summary and the
// change note. Unset dayKey and firstRunChoice are left out of the payload, and sealing returns a
// copy without changing the stored record.
TEST_F(ShapeModelTest, SealedRecordAndProvenance)
{
    sendText("write the report");
    queue.advanceBy(1s);
    answer({{"proposal", shapeCard("Report", {{"expectedApps", {"Figma", "Notes"}}})}, {"source", "fallback"}, {"precedentUsed", "Last week's report"}});
    queue.advanceBy(2s);
    model.setText("shorter");
    model.requestChange(moves);
    queue.advanceBy(1.5s);
    answer({{"proposal", shapeCard("Report", {{"expectedApps", {"Figma", "Notes"}}})}});
    model.setWorkspace(model.proposals()[0].id, {"Figma"}, {});
    queue.advanceBy(0.25s);
    // The first reply's "fallback" source sticks even though the second reply, lacking a source,
    // reads as coming from the coach.
    EXPECT_TRUE(model.shapedByFallback()) << "one fallback reply marks the conversation";
    EXPECT_EQ(model.precedentUsed(), "Last week's report") << "an earlier note survives a reply without one";

    const auto sealed = model.sealedRecord(ShapingRecord::Outcome::added, {"c1"}, std::nullopt, "");
    EXPECT_EQ(sealed.msToAccept, 3750) << "counted from the first proposals, not the revision";
    EXPECT_EQ(sealed.workspaceRemoved, (std::vector<std::string>{"Notes"}));
    EXPECT_EQ(sealed.sourceText, "write the report");
    EXPECT_EQ(sealed.turns.size(), 3u);
    const auto payload = sealed.payload();
    EXPECT_EQ(payload["outcome"], "added");
    EXPECT_EQ(payload["commitmentIds"], nlohmann::json::array({"c1"}));
    EXPECT_FALSE(payload.contains("dayKey"));
    EXPECT_FALSE(payload.contains("firstRunChoice"));
    EXPECT_EQ(model.record().outcome, ShapingRecord::Outcome::abandoned) << "sealing stores nothing";

    // A model that never received cards has no acceptance time. adopt hands cards in directly,
    // sets the source text and observed tools, and starts the count, giving 2000 ms after 2 s.
    ShapeConversationModel fresh(queue, queue.clock());
    EXPECT_FALSE(fresh.sealedRecord(ShapingRecord::Outcome::startOver, {}, std::nullopt, "").msToAccept);
    fresh.adopt({ShapedProposal(shapeCard("Handed"))}, "from the coach", {"Figma"});
    queue.advanceBy(2s);
    EXPECT_EQ(fresh.sealedRecord(ShapingRecord::Outcome::added, {}, std::nullopt, "").msToAccept, 2000) << "an adoption starts the count";
    EXPECT_EQ(fresh.sourceText(), "from the coach");
    EXPECT_EQ(fresh.observedTools(), (std::vector<std::string>{"Figma"}));
}

// Enum values are written in snake_case ("start_over", "today"), and every list-shaped key appears
// even when empty. Provenance trims the source text and leaves it out when blank. It writes
// shapedBy only for "coach" or "fallback", so "robot" is dropped, and it leaves out an empty or
// absent precedentUsed.
TEST(ShapingRecordTest, PayloadKeys)
{
    ShapingRecord record;
    record.outcome = ShapingRecord::Outcome::startOver;
    record.dayKey = "2026-03-04";
    record.msToAccept = 1200;
    record.firstRunChoice = ShapingRecord::FirstRunChoice::today;
    record.optionsOffered = {{"A", "B"}, {}};
    record.answeredByChip = {true, false};
    const auto payload = record.payload();
    EXPECT_EQ(payload["outcome"], "start_over");
    EXPECT_EQ(payload["dayKey"], "2026-03-04");
    EXPECT_EQ(payload["msToAccept"], 1200);
    EXPECT_EQ(payload["firstRunChoice"], "today");
    EXPECT_EQ(payload["answeredByChip"], nlohmann::json::array({true, false}));
    for (const char* key : {"sourceText", "turns", "optionsOffered", "answeredByChip", "changeNotes", "dropped", "workspaceRemoved", "commitmentIds"})
        EXPECT_TRUE(payload.contains(key)) << key;

    const struct {
        ShapingProvenance provenance;
        nlohmann::json payload;
    } rows[] = {
        {{"  my words ", "coach", "Last time"}, {{"sourceText", "my words"}, {"shapedBy", "coach"}, {"precedentUsed", "Last time"}}},
        {{" \n ", "fallback", std::string()}, {{"shapedBy", "fallback"}}},
        {{"w", "robot", std::nullopt}, {{"sourceText", "w"}}},
    };
    for (const auto& row : rows) EXPECT_EQ(row.provenance.payload(), row.payload);
}

// Two cards with the same whyNow hide it, while a single card shows it. A length outside the
// offered ones (30) is ignored, so nothing counts as edited, and 60 is an edit. An unknown card id
// is ignored. Draft resources are kept once per subject and pruned when no card names them any
// more. Drops are refused while adding. Dropping the last card restores the source words, records
// dropped titles in order and empties the draft.
TEST_F(ShapeModelTest, CardEditsDropAndWhy)
{
    sendText("two things");
    answer({{"plan", {shapeCard("A", {{"whyNow", "Deadline is Friday"}, {"expectedApps", {"Figma"}}}),
                         shapeCard("B", {{"whyNow", "Deadline is Friday"}, {"expectedWebsites", {"github.com"}}})}}});
    EXPECT_FALSE(model.showsWhy()) << "two cards with the same why hide it";
    const auto a = model.proposals()[0].id;
    const auto b = model.proposals()[1].id;
    model.setMinutes(a, 30);
    EXPECT_FALSE(model.anythingEdited()) << "30 is not an offered length";
    model.setMinutes(a, 60);
    EXPECT_TRUE(model.anythingEdited());
    model.setField("no such card", ShapedProposal::Field::firstAction, "x");

    auto resource = [](WorkspaceSubject::Kind kind, const std::string& key) {
        WorkspaceLaunchResource r;
        r.id = key;
        r.subject = {kind, key};
        return r;
    };
    model.addDraftResource(resource(WorkspaceSubject::Kind::app, "figma"));
    model.addDraftResource(resource(WorkspaceSubject::Kind::app, "figma"));
    model.addDraftResource(resource(WorkspaceSubject::Kind::website, "github.com"));
    EXPECT_EQ(model.draftResources().size(), 2u) << "the same subject once";
    model.setWorkspace(b, {}, {});
    ASSERT_EQ(model.draftResources().size(), 1u) << "the site no card names any more leaves the draft";
    EXPECT_EQ(model.draftResources()[0].subject.key, "figma");

    model.drop(b);
    EXPECT_TRUE(model.showsWhy()) << "one card alone shows its why";
    model.setAdding(true);
    model.drop(a);
    EXPECT_EQ(model.proposals().size(), 1u) << "no drop while adding";
    model.setAdding(false);
    model.drop(a);
    EXPECT_TRUE(model.proposals().empty());
    EXPECT_EQ(model.text(), "two things") << "the last card dropped puts the words back";
    EXPECT_EQ(model.record().dropped, (std::vector<std::string>{"B", "A"}));
    EXPECT_TRUE(model.draftResources().empty());
}

TEST(ShapeConversationPruneTest, SubjectRules)
{
    auto resource = [](WorkspaceSubject::Kind kind, const std::string& key) {
        WorkspaceLaunchResource r;
        r.subject = {kind, key};
        return r;
    };
    using K = WorkspaceSubject::Kind;
    const struct {
        const char* name;
        std::vector<std::string> apps, sites;
        WorkspaceLaunchResource member;
        bool kept;
    } rows[] = {
        {"app by lower-cased name", {" Figma "}, {}, resource(K::app, "figma"), true},
        {"site by host", {}, {"https://www.GitHub.com/org"}, resource(K::website, "github.com"), true},
        {"a dotted app name names a site", {"Node.js"}, {}, resource(K::website, "node.js"), true},
        {"punctuation names nothing", {"..."}, {}, resource(K::app, "..."), false},
        {"not named", {"Figma"}, {}, resource(K::app, "notes"), false},
    };
    for (const auto& row : rows) {
        nlohmann::json object = nlohmann::json::object();
        if (!row.apps.empty()) object["expectedApps"] = row.apps;
        if (!row.sites.empty()) object["expectedWebsites"] = row.sites;
        const auto kept = ShapeConversationModel::pruned({row.member}, {ShapedProposal(object)});
        EXPECT_EQ(kept.size(), row.kept ? 1u : 0u) << row.name;
    }
}

// Each row starts dictation, reports the start as successful, stops it, then finishes with heard
// text or a failure. Heard text joins the composer with one space, or stands alone in an empty
// composer. Nothing heard keeps the composer, and a failure keeps it while setting the error
// shown.
TEST_F(ShapeModelTest, DictationJoinsTheComposer)
{
    const struct {
        const char* name;
        std::string composer;
        std::optional<std::string> heard, failure;
        std::string text;
        std::optional<std::string> error;
    } rows[] = {
        {"joined with a space", "draft the", "intro today", std::nullopt, "draft the intro today", std::nullopt},
        {"alone in an empty composer", "", "intro today", std::nullopt, "intro today", std::nullopt},
        {"nothing heard", "keep", std::nullopt, std::nullopt, "keep", std::nullopt},
        {"a failure", "keep", std::nullopt, std::string("Couldn\u2019t catch that. Try again, or type it."), "keep",
            std::string("Couldn\u2019t catch that. Try again, or type it.")},
    };
    for (const auto& row : rows) {
        ShapeConversationModel m(queue, queue.clock());
        m.setText(row.composer);
        m.toggleDictation(moves);
        fake.starts.back()(true, std::nullopt);
        EXPECT_TRUE(m.dictating()) << row.name;
        EXPECT_TRUE(m.inputBusy());
        m.toggleDictation(moves);
        EXPECT_TRUE(m.transcribing());
        fake.finishes.back()(row.heard, row.failure);
        EXPECT_FALSE(m.transcribing()) << row.name;
        EXPECT_EQ(m.text(), row.composer.empty() && !row.heard ? "" : row.text) << row.name;
        EXPECT_EQ(m.error(), row.error) << row.name;
    }

    // An answer after a reset, or after the model is gone, touches nothing.
    model.setText("words");
    model.toggleDictation(moves);
    fake.starts.back()(true, std::nullopt);
    model.toggleDictation(moves);
    model.reset(false);
    EXPECT_FALSE(model.transcribing());
    fake.finishes.back()(std::string("late"), std::nullopt);
    EXPECT_EQ(model.text(), "");
    {
        // The model is destroyed while its start request is pending; the start callback then fires
        // with no model left to update.
        ShapeConversationModel gone(queue, queue.clock());
        gone.toggleDictation(moves);
    }
    fake.starts.back()(true, std::nullopt); // must not touch the released model
}

// Setting the same text announces nothing. sendText announces twice: once for the new text and
// once for the send, while the unchanged chip flag adds none.
TEST_F(ShapeModelTest, AnnouncesOnlyRealChanges)
{
    model.setText("same");
    const int before = announced;
    model.setText("same");
    EXPECT_EQ(announced, before);
    sendText("write the report");
    EXPECT_EQ(announced, before + 2) << "one announcement per operation";
}

} // namespace
