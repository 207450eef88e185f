/*
 * Tests CoachBar::describe, which turns an AssistantModel state plus derived values into a
 * BarLayout. The layout holds an ordered list of blocks and, for each block, the text and flags
 * the bar shows. The cases show which state fields add, hide or replace blocks. They also cover
 * how the prose, pending act, away, proposals and prepare parts are worded and enabled. A last
 * test checks how BarGeometry::surface sizes the bar from the model and a text scale.
 */
#include "coach/CoachBar.h"

#include "FakeDisplayOptions.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>

namespace {

using Block = BarLayout::Block;
using Phase = AssistantModel::Phase;
using State = AssistantModel::State;
using Act = AssistantModel::PendingAct;

// Builds a proposal with a fixed title and done line. minimumProgress is the field varied to make
// a proposal complete or not, and plannedMinutes is set only when given.
ShapedProposal barProposal(const std::string& id, const std::string& least, std::optional<int> minutes = std::nullopt)
{
    nlohmann::json raw{{"title", "Draft " + id}, {"definitionOfDone", "Sent"}, {"minimumProgress", least}};
    if (minutes) raw["plannedMinutes"] = *minutes;
    ShapedProposal p(raw);
    p.id = id;
    return p;
}

// Shorthand using neutral derived values and no main-window panel.
BarLayout bar(const State& s, CoachBar::Derived d = {}, bool panel = false) { return CoachBar::describe(s, d, panel); }

TEST(CoachBarTest, BlocksInOrderForEachState)
{
    struct Case {
        const char* name;
        std::function<void(State&)> set;
        bool panel;
        std::vector<Block> blocks;
    };
    // The composer leads unless away, scheduled or prepare is set. The session slot appears only
    // with the panel and survives away. Chips need options and are hidden while thinking or behind
    // a pending act. Error and hint share one message block.
    const std::vector<Case> cases{
        {"fresh", [](State&) {}, false, {Block::composer, Block::prose}},
        {"with the main window", [](State&) {}, true, {Block::composer, Block::sessionSlot, Block::prose}},
        {"listening", [](State& s) { s.phase = Phase::listening; }, false, {Block::composer, Block::listening, Block::prose}},
        {"chips", [](State& s) { s.coachOptions = {"Yes", "No"}; }, false, {Block::composer, Block::prose, Block::answerChips}},
        {"chips hidden while thinking", [](State& s) { s.coachOptions = {"Yes"}, s.phase = Phase::thinking; }, false,
            {Block::composer, Block::prose}},
        {"pending act hides chips", [](State& s) { s.coachOptions = {"Yes"}, s.pendingAct = Act{Act::MoveDone{}}; }, false,
            {Block::composer, Block::prose, Block::pendingAct}},
        {"results with undo", [](State& s) { s.undoOffer = CoachUndo{}; }, false, {Block::composer, Block::prose, Block::results}},
        {"away hides the composer and chips but not the slot",
            [](State& s) { s.away = Away::Return{}, s.coachOptions = {"Yes"}; }, true, {Block::sessionSlot, Block::prose, Block::away}},
        {"scheduled", [](State& s) { s.scheduled = Scheduler::Due{}; }, false, {Block::prose, Block::scheduled}},
        {"proposals", [](State& s) { s.proposals = {barProposal("a", "Outline")}; }, false, {Block::composer, Block::prose, Block::proposals}},
        {"prepare", [](State& s) { s.prepare = CoachPrepare{"c1", {"Docs"}, 0}; }, false, {Block::prose, Block::prepare}},
        {"error", [](State& s) { s.error = "Lost", s.hint = "Hint"; }, false, {Block::composer, Block::prose, Block::message}},
        {"hint", [](State& s) { s.hint = "Hint"; }, false, {Block::composer, Block::prose, Block::message}},
    };
    for (const auto& c : cases) {
        State s;
        c.set(s);
        EXPECT_EQ(bar(s, {}, c.panel).blocks, c.blocks) << c.name;
    }
    State s;
    s.error = "Lost", s.hint = "Hint";
    // With both set, the message carries the error text and a true flag.
    EXPECT_EQ(bar(s).message, (BarLayout::Message{"Lost", true}));
}

TEST(CoachBarTest, Prose)
{
    using Kind = BarLayout::Prose::Kind;
    State s;
    // With no reply the prose is the disclaimer. A pending act with no reply shows nothing, and a
    // given reply wins over both.
    EXPECT_EQ(bar(s).prose.kind, Kind::disclaimer);
    s.pendingAct = Act{Act::MoveDone{}};
    EXPECT_EQ(bar(s).prose.kind, Kind::nothing);
    EXPECT_EQ(bar(s, {.reply = "Paused for your call."}).prose.kind, Kind::reply);
    s.phase = Phase::thinking;
    s.elapsed = 2;
    // While thinking, the earlier reply is kept above the thinking row. The elapsed label stays
    // blank at 2 seconds and reads "3s" at 3. The working lines come from the state's working
    // facts, here its open count.
    auto b = bar(s, {.reply = "Earlier words"});
    EXPECT_EQ(b.prose.kind, Kind::thinking);
    EXPECT_EQ(b.prose.reply, "Earlier words"); // stays above the thinking row
    EXPECT_EQ(b.prose.elapsed, "");
    EXPECT_TRUE(b.prose.working.empty());
    s.elapsed = 3;
    s.working.openCount = 2;
    b = bar(s);
    EXPECT_EQ(b.prose.elapsed, "3s");
    EXPECT_EQ(b.prose.working, std::vector<std::string>{"2 commitments open today."});
}

TEST(CoachBarTest, PendingActs)
{
    struct Case {
        Act act;
        std::string confirm;
        bool danger;
        std::string decline;
    };
    // Each act kind has its own confirm and decline words. Only delete and a batch flagged true
    // are dangerous, which sets both the confirm danger flag and the border flag.
    const std::vector<Case> cases{
        {{Act::Delete{"c", "Draft"}}, "Delete it", true, "Keep it"},
        {{Act::Edit{"c", "title", "Title", "New"}}, "Change it", false, "Leave it"},
        {{Act::Batch{{"a"}, true}}, "Go ahead", true, "Leave it"},
        {{Act::Batch{{"a"}, false}}, "Go ahead", false, "Leave it"},
        {{Act::MoveDone{}}, "Mark it done", false, "Not yet"},
    };
    for (const auto& c : cases) {
        State s;
        s.pendingAct = c.act;
        const auto a = bar(s).act;
        EXPECT_EQ(a.confirm, c.confirm);
        EXPECT_EQ(a.confirmDanger, c.danger) << c.confirm;
        EXPECT_EQ(a.dangerBorder, c.danger) << c.confirm;
        EXPECT_EQ(a.decline, c.decline);
        EXPECT_TRUE(a.enabled);
        // A busy model disables the act for every kind.
        s.busy = true;
        EXPECT_FALSE(bar(s).act.enabled);
    }
}

TEST(CoachBarTest, AwayWithAndWithoutOverTime)
{
    State s;
    s.away = Away::Return{};
    // The over line appears only once awayOver is set, and it embeds that text as given.
    EXPECT_EQ(bar(s).away.overLine, std::nullopt);
    s.awayOver = "12 min";
    EXPECT_EQ(bar(s).away.overLine, "You are 12 min over, and still going.");
}

TEST(CoachBarTest, ProposalsAndTheirActions)
{
    using Change = BarLayout::Proposals::Change;
    struct Case {
        const char* name;
        std::vector<ShapedProposal> proposals;
        bool busy;
        bool over;
        int changes;
        bool canChange;
        bool actions;
        Change change;
        bool changeEnabled;
        bool finishNote;
    };
    const auto one = barProposal("a", "Outline");
    // Actions need a single complete proposal, an idle model and room in the day. An incomplete
    // proposal also gets the finish-line note. After two changes the button becomes start over and
    // a note is added. Busy dims the list and disables the change button.
    const std::vector<Case> cases{
        {"one complete", {one}, false, false, 0, true, true, Change::changeIt, true, false},
        {"incomplete", {barProposal("a", " \n")}, false, false, 0, true, false, Change::changeIt, true, true},
        {"busy", {one}, true, false, 0, false, false, Change::changeIt, false, false},
        {"over capacity", {one}, false, true, 0, true, false, Change::changeIt, true, false},
        {"one change used", {one}, false, false, 1, true, true, Change::changeIt, true, false},
        {"two changes used", {one}, false, false, 2, false, true, Change::startOver, true, false},
        {"two changes while busy", {one}, true, false, 2, false, false, Change::startOver, false, false},
    };
    for (const auto& c : cases) {
        State s;
        s.proposals = c.proposals;
        s.busy = c.busy;
        s.changesUsed = c.changes;
        const auto p = bar(s, {.exceedsDayCapacity = c.over, .capacityLine = c.over ? std::optional<std::string>("Today is full.") : std::nullopt,
                                  .canRequestChange = c.canChange})
                           .proposals;
        EXPECT_EQ(p.actionsEnabled, c.actions) << c.name;
        EXPECT_EQ(p.dimmed, c.busy) << c.name;
        EXPECT_EQ(p.change, c.change) << c.name;
        EXPECT_EQ(p.changeEnabled, c.changeEnabled) << c.name;
        EXPECT_EQ(p.startOverNote, c.changes >= 2) << c.name;
        EXPECT_EQ(p.finishLineNote, c.finishNote) << c.name;
        EXPECT_EQ(p.capacityLine.has_value(), c.over) << c.name;
        EXPECT_TRUE(p.card.has_value()) << c.name;
    }
    State s;
    // Two proposals show as rows instead of a card, with minutes as "45 min" or blank. A non-empty
    // changed list raises the changed note.
    s.proposals = {barProposal("a", "Outline", 45), barProposal("b", "More")};
    s.changed = {"title"};
    const auto p = bar(s).proposals;
    EXPECT_FALSE(p.card);
    EXPECT_EQ(p.rows, (std::vector<BarLayout::ProposalRow>{{"a", "Draft a", "45 min"}, {"b", "Draft b", ""}}));
    EXPECT_TRUE(p.changedNote);
}

TEST(CoachBarTest, PrepareCard)
{
    State s;
    // The label names the entries to open. A nonzero fixable count adds a line about entries not
    // on this machine, busy disables the card, and an empty opening list leaves the label blank.
    s.prepare = CoachPrepare{"c1", {"Docs", "Figma"}, 0};
    auto p = bar(s).prepare;
    EXPECT_FALSE(p.fixable);
    EXPECT_FALSE(p.label.empty());
    EXPECT_NE(p.label.find("Figma"), std::string::npos);
    s.prepare->fixable = 2;
    s.busy = true;
    p = bar(s).prepare;
    EXPECT_EQ(p.fixable, "2 more are not on this Mac.");
    EXPECT_FALSE(p.enabled);
    s.prepare->opening.clear();
    EXPECT_EQ(bar(s).prepare.label, "");
}

TEST(CoachBarTest, SurfaceWidthsFollowTheTextSize)
{
    TestMainQueue queue;
    FakeDisplayOptions display;
    display.setReduceMotion(true);
    AssistantModel model{queue, queue.clock(), display, AssistantActions{}};
    // The width scales with the text size: 620 at 1.0 and 806 at 1.3, which is 620 × 1.3.
    EXPECT_EQ(BarGeometry::surface(model, 1.3).width, 806);
    EXPECT_EQ(BarGeometry::surface(model, 1.0).width, 620);
    model.announceStillThere();
    // At 1.3, the still-there prompt gives a 468-wide surface with its first flag set.
    EXPECT_EQ(BarGeometry::surface(model, 1.3), (BarGeometry::Surface{true, false, 468}));
    // Clearing the prompt first means the next surface reflects the drift offer alone. A firm
    // offer sets both flags and gives a width of 624.
    model.setStillThere(false);
    DriftOffer firm;
    firm.firm = true;
    firm.choices = {{DriftChoice::Kind::back, "Back"}};
    model.announceDrift(firm, "YouTube", "");
    EXPECT_EQ(BarGeometry::surface(model, 1.3), (BarGeometry::Surface{true, true, 624}));
}

} // namespace
