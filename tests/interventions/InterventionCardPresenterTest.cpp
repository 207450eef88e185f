/*
 * Runs the card presenter against a test model whose fields the tests set directly. The tests
 * check which section wins, which lines and button groups the presented card holds, and what
 * perform calls back into the model. present builds a Card whose blocks are a variant of Line,
 * Buttons and Conversation, and the helpers below pull the text lines and the first button group
 * out of it. Each test changes a few model fields and presents again, so later expectations see
 * the earlier state plus those changes.
 */
#include "interventions/InterventionCardPresenter.h"

#include "FakeInterventionCardModel.h"

#include <gtest/gtest.h>

using namespace InterventionCardPresenter;
using Kind = DriftChoice::Kind;
using Look = Button::Look;
using Style = Button::Style;
using Color = Palette::Color;
using Phase = InterventionCardModel::Phase;

namespace {

// Builds a real offer through DriftOffer::make with only level, label, intent and kind set, so the
// card's copy follows the offer's own rules.
DriftOffer offer(Ladder::CatchClass kind, int level = 0)
{
    DriftOffer::Facts facts;
    facts.level = level;
    facts.label = "Slack";
    facts.intent = "Publish the pricing page";
    facts.kind = kind;
    return DriftOffer::make(facts);
}

// Keeps only Line blocks, in card order, skipping buttons and conversation.
std::vector<std::string> texts(const Card& card)
{
    std::vector<std::string> out;
    for (const auto& block : card.blocks) {
        if (const auto* line = std::get_if<Line>(&block)) out.push_back(line->text);
    }
    return out;
}

// Returns the first Buttons block, or null when the card has none, which lets tests assert that it
// is present before reading it.
const Buttons* buttons(const Card& card)
{
    for (const auto& block : card.blocks) {
        if (const auto* b = std::get_if<Buttons>(&block)) return b;
    }
    return nullptr;
}

std::vector<std::string> titles(const std::vector<Button>& list)
{
    std::vector<std::string> out;
    for (const auto& b : list) out.push_back(b.title);
    return out;
}

} // namespace

class InterventionCardPresenterTest : public ::testing::Test {
protected:
    FakeInterventionCardModel model;
};

TEST_F(InterventionCardPresenterTest, SectionByPriority)
{
    // An empty model yields no section and no blocks. Each value set next outranks all earlier
    // ones, in the order ack, guided note, still there, over ask, workspace ask and drift.
    EXPECT_EQ(section(model), Section::none);
    EXPECT_TRUE(present(model).blocks.empty());
    model.ackValue = {{"Counted for this session."}};
    EXPECT_EQ(section(model), Section::ack);
    model.noteValue = {{FirstSession::Hint::firstCatch, "First catch", "This is what a catch looks like."}};
    EXPECT_EQ(section(model), Section::guidedNote);
    model.stillThereValue = true;
    EXPECT_EQ(section(model), Section::stillThere); // the note waits
    model.overValue = {{"12 min", "Pricing"}};
    EXPECT_EQ(section(model), Section::overAsk);
    model.workspaceValue = {{"Figma", "Pricing"}};
    EXPECT_EQ(section(model), Section::workspaceAsk);
    model.driftValue = DriftBeat{offer(Ladder::CatchClass::rule)};
    EXPECT_EQ(section(model), Section::drift);
    EXPECT_TRUE(model.isUninvitedAsk());
    // Clearing the highest section uncovers the next one still set, rather than dropping to none.
    model.driftValue.reset();
    EXPECT_EQ(section(model), Section::workspaceAsk); // shows once the drift is cleared
}

TEST_F(InterventionCardPresenterTest, HeaderDots)
{
    // Dots show while transcribing or whenever the model is busy; settled and thinking alone show
    // none.
    const std::tuple<Phase, bool, bool> rows[] = {
        {Phase::settled, false, false}, {Phase::transcribing, false, true}, {Phase::thinking, false, false},
        {Phase::settled, true, true}};
    for (const auto& [phase, busy, dots] : rows) {
        model.phaseValue = phase;
        model.busyValue = busy;
        EXPECT_EQ(present(model).dots, dots) << int(phase) << busy;
    }
}

TEST_F(InterventionCardPresenterTest, DriftLinesStylesAndSplit)
{
    auto beat = DriftBeat{offer(Ladder::CatchClass::rule, 1)};
    // The added for-work choice joins the stack, while talk goes to the quiet fit row.
    beat.offer.choices.push_back({Kind::forWork, "It’s for the work"});
    model.driftValue = beat;
    model.catchHintValue = "Caught by a rule.";
    auto card = present(model);
    EXPECT_TRUE(card.firm);
    // Level 1 makes the card firm, and its accessible label joins the title and body.
    EXPECT_EQ(card.accessibleLabel, "Still in Slack. Close it and get back.");
    ASSERT_GE(card.blocks.size(), 3u);
    const auto& title = std::get<Line>(card.blocks[0]);
    EXPECT_EQ(title, (Line{"Still in Slack", TextSize::first, Color::text, true, {}}));
    // Text order is title, body, the commitment prefixed On:, then the footer's catch hint.
    EXPECT_EQ(texts(card), (std::vector<std::string>{"Still in Slack", "Close it and get back.",
                                                     "On: Publish the pricing page", "Caught by a rule."}));
    const auto* answers = buttons(card);
    ASSERT_TRUE(answers);
    EXPECT_EQ(titles(answers->stack), (std::vector<std::string>{"Back to work", "Keep it open", "It’s for the work"}));
    EXPECT_EQ(titles(answers->fitRow), (std::vector<std::string>{"Talk about it"}));
    EXPECT_EQ(answers->stack[0].style, Style::accent);
    // Only back is accent, and only back carries help text saying Return does the same.
    EXPECT_EQ(answers->stack[0].help, "Return does the same.");
    EXPECT_EQ(answers->stack[1].style, Style::secondary);
    EXPECT_EQ(answers->fitRow[0].look, Look::quiet);

    // Confirming: the step's words, back and break first, for-work quiet below.
    beat.confirming = true;
    model.driftValue = beat;
    // Busy is set here so that the same card also shows the button group present but disabled.
    model.busyValue = true;
    card = present(model);
    EXPECT_EQ(card.accessibleLabel, "Is that what’s happening right now? Slack, instead of the work.");
    EXPECT_EQ(texts(card)[0], "Is that what’s happening right now?");
    answers = buttons(card);
    EXPECT_EQ(titles(answers->stack), (std::vector<std::string>{"Back to work", "Yes, 15 minutes"}));
    ASSERT_EQ(answers->fitRow.size(), 1u);
    EXPECT_EQ(answers->fitRow[0].look, Look::quiet);
    EXPECT_EQ(answers->fitRow[0].action.choice, Kind::forWork);
    EXPECT_FALSE(answers->enabled); // busy: visible but disabled
}

TEST_F(InterventionCardPresenterTest, EveryChoiceKindHasItsButton)
{
    struct Row {
        Kind kind;
        bool confirming;
        Look look;
        Style style;
    };
    // Back is the only accent button here. Talk and reject are quiet, and for-work turns quiet
    // while confirming. Style is checked only for instrument buttons.
    const Row rows[] = {
        {Kind::back, false, Look::instrument, Style::accent}, {Kind::need, false, Look::instrument, Style::secondary},
        {Kind::talk, false, Look::quiet, Style::secondary}, {Kind::reject, false, Look::quiet, Style::secondary},
        {Kind::breakTime, true, Look::instrument, Style::secondary},
        {Kind::forWork, false, Look::instrument, Style::secondary}, {Kind::forWork, true, Look::quiet, Style::secondary},
        {Kind::forWorkSite, true, Look::quiet, Style::secondary},
    };
    for (const auto& row : rows) {
        DriftBeat beat{offer(Ladder::CatchClass::inferred)};
        beat.offer.choices = {{row.kind, "Label"}};
        beat.confirming = row.confirming; // no confirm step: the offer's own choices
        model.driftValue = beat;
        const auto card = present(model);
        const auto* answers = buttons(card);
        ASSERT_TRUE(answers);
        // A quiet button lands in the fit row, so the single button is read from whichever group
        // holds it.
        const auto& button = answers->stack.empty() ? answers->fitRow.at(0) : answers->stack.at(0);
        EXPECT_EQ(button.look, row.look) << int(row.kind);
        if (row.look == Look::instrument) {
            EXPECT_EQ(button.style, row.style) << int(row.kind);
        }
        EXPECT_EQ(button.action.choice, row.kind);
    }
}

TEST_F(InterventionCardPresenterTest, CommitmentLineFallsBackToTheHandle)
{
    DriftBeat beat{offer(Ladder::CatchClass::inferred)};
    beat.offer.intent = "";
    beat.offer.handle = "pricing";
    beat.offer.body = "";
    model.driftValue = beat;
    // An empty intent falls back to the handle, and an empty body adds no line.
    EXPECT_EQ(texts(present(model)), (std::vector<std::string>{"Is Slack part of this?", "On: pricing"}));
    beat.offer.handle = "";
    beat.offer.title = "";
    model.driftValue = beat;
    EXPECT_EQ(texts(present(model)), (std::vector<std::string>{""})); // an empty title keeps its line
}

TEST_F(InterventionCardPresenterTest, AnsweredShowsReplyCommitmentAndAlwaysQuestion)
{
    DriftBeat beat{offer(Ladder::CatchClass::inferred)};
    // An answered beat replaces the title and body with the model's typed reply.
    beat.answered = true;
    beat.answeredKind = Kind::back;
    beat.always = AlwaysAllow::Offer{"slack", "Slack", ""};
    model.driftValue = beat;
    model.typed = "Back to it.";
    model.catchHintValue = "Caught by a rule.";
    model.busyValue = true;
    // No catch hint line appears after an answer, even though one is set.
    const auto card = present(model);
    EXPECT_EQ(texts(card), (std::vector<std::string>{"Back to it.", "On: Publish the pricing page",
                                                     "You needed Slack on another day too. Keep it open for all your work?"}));
    std::vector<const Buttons*> groups;
    for (const auto& block : card.blocks) {
        if (const auto* b = std::get_if<Buttons>(&block)) groups.push_back(b);
    }
    ASSERT_EQ(groups.size(), 1u); // the always question; no answers remain
    EXPECT_EQ(titles(groups[0]->stack), (std::vector<std::string>{"Always for my work", "Not always"}));
    // Busy disables the always question, just as it disables the answers.
    EXPECT_FALSE(groups[0]->enabled);

    beat.answeredKind = Kind::need;
    beat.always.reset();
    model.driftValue = beat;
    // With need as the answer and no always offer, the commitment line goes too, leaving only the
    // reply.
    EXPECT_EQ(texts(present(model)), (std::vector<std::string>{"Back to it."}));
}

TEST_F(InterventionCardPresenterTest, FooterPrefersErrorThenHintThenCatchHint)
{
    model.driftValue = DriftBeat{offer(Ladder::CatchClass::inferred)};
    model.errorValue = "No connection.";
    model.hintValue = "Say it shorter.";
    model.catchHintValue = "Caught by a rule.";
    // Footer precedence is error, then hint, then catch hint, and the error line is drawn in
    // danger ink.
    auto lines = texts(present(model));
    EXPECT_EQ(lines.back(), "No connection.");
    EXPECT_EQ(std::get<Line>(present(model).blocks.back()).ink, Color::dangerInk);
    model.errorValue.reset();
    EXPECT_EQ(texts(present(model)).back(), "Say it shorter.");
    model.hintValue.clear();
    EXPECT_EQ(texts(present(model)).back(), "Caught by a rule.");
}

TEST_F(InterventionCardPresenterTest, ConversationWhileTalking)
{
    DriftBeat beat{offer(Ladder::CatchClass::inferred)};
    beat.talking = true;
    model.driftValue = beat;
    model.phaseValue = Phase::speaking;
    model.typed = announceLine(beat); // the card's own words are not repeated
    // Block 3 follows the title, body and commitment lines of the unsure offer.
    auto talk = std::get<Conversation>(present(model).blocks.at(3));
    EXPECT_TRUE(talk.reply.empty());
    model.typed = "What is it for?";
    talk = std::get<Conversation>(present(model).blocks[3]);
    EXPECT_EQ(talk.reply, "What is it for?");

    model.phaseValue = Phase::listening;
    // Listening with the fallback on marks the conversation as both listening and blind.
    model.fallbackValue = true;
    talk = std::get<Conversation>(present(model).blocks[3]);
    EXPECT_TRUE(talk.listening);
    EXPECT_TRUE(talk.blind);

    model.phaseValue = Phase::thinking;
    // While thinking, the phrases are passed through and the typed reply is held back.
    model.phrasesValue = {"Weighing it", "Looking"};
    talk = std::get<Conversation>(present(model).blocks[3]);
    EXPECT_TRUE(talk.thinking);
    EXPECT_EQ(talk.phrases.size(), 2u);
    EXPECT_TRUE(talk.reply.empty());

    // Once settled, no conversation block remains, even though talking is still set.
    model.phaseValue = Phase::settled;
    for (const auto& block : present(model).blocks) EXPECT_FALSE(std::holds_alternative<Conversation>(block));
}

TEST_F(InterventionCardPresenterTest, QuestionsAndNotes)
{
    model.workspaceValue = {{"Figma", "  "}};
    // The typed text becomes both the question line and the section label.
    model.typed = "Is Figma part of the work?";
    auto card = present(model);
    EXPECT_EQ(texts(card), (std::vector<std::string>{"Is Figma part of the work?"})); // blank work: no "On:" line
    EXPECT_EQ(titles(buttons(card)->stack),
              (std::vector<std::string>{"Add to workspace", "Just this session", "Not for this work", "Stop asking"}));
    EXPECT_EQ(buttons(card)->stack[3].look, Look::quiet);
    EXPECT_EQ(card.sectionLabel, "Is Figma part of the work?");

    model.workspaceValue.reset();
    model.overValue = {{"25 min", "Pricing"}};
    model.typed = "Past your plan.";
    card = present(model);
    EXPECT_EQ(texts(card), (std::vector<std::string>{"Past your plan.", "You are 25 min over, and still going.", "On: Pricing"}));
    // The over ask offers three extensions whose actions carry the minutes 15, 30 and 45.
    EXPECT_EQ(titles(buttons(card)->row), (std::vector<std::string>{"+15 min", "+30 min", "+45 min"}));
    EXPECT_EQ(buttons(card)->row[2].action.minutes, 45);
    EXPECT_EQ(titles(buttons(card)->stack), (std::vector<std::string>{"Land it here", "Keep going"}));
    // The section label joins the typed line and the over line with a space.
    EXPECT_EQ(card.sectionLabel, "Past your plan. You are 25 min over, and still going.");

    model.overValue.reset();
    model.noteValue = {{FirstSession::Hint::firstCatch, "First catch", ""}};
    model.typed = "First catch";
    card = present(model);
    // A note with an empty body still keeps an empty line, and its button's accessible label is
    // prefixed with the note title.
    EXPECT_EQ(texts(card), (std::vector<std::string>{"First catch", ""}));
    EXPECT_EQ(buttons(card)->stack[0].accessibleLabel, "First catch Got it");

    model.noteValue.reset();
    model.ackValue = {{"Counted for this session."}};
    card = present(model);
    // An ack is a single line whose accessible label is its own text.
    ASSERT_EQ(card.blocks.size(), 1u);
    EXPECT_EQ(std::get<Line>(card.blocks[0]).accessibleLabel, "Counted for this session.");
}

TEST_F(InterventionCardPresenterTest, StillThereAnswerIsHarmlessWhenPressedTwice)
{
    model.stillThereValue = true;
    model.typed = "Still there?";
    const auto card = present(model);
    const auto yes = buttons(card)->stack.at(0);
    EXPECT_EQ(yes.accessibleLabel, "Still there? Yes, keep going");
    // Performing the same action twice must not confirm twice. The calls show one confirmation and
    // one acknowledgement, after which the still-there flag is off and the ack section shows.
    perform(model, yes.action);
    perform(model, yes.action);
    EXPECT_FALSE(model.stillThereValue);
    EXPECT_EQ(model.calls, (std::vector<std::string>{"stillThereConfirmed", "confirm The clock keeps running."}));
    EXPECT_EQ(section(model), Section::ack);
}
