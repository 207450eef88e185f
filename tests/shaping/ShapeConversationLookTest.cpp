/*
 * Checks ShapeConversationLook::of, which maps a ShapeConversationModel, a wait placement (inline
 * or beside), an optional first placeholder and a flag into what the shaping pane shows. The
 * fixture's send() passes text to the fake shapeDump. A test then steps the turn with the stored
 * sink, thinking then say, and ends it with answer(). The model runs on the test queue and its
 * clock, so advancing the queue moves elapsed seconds, and dictation is driven through the fake's
 * start and finish completions.
 */
#include "shaping/views/ShapeConversationLook.h"

#include "FakeShapingMoves.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>

namespace {

using ConvLook = ShapeConversationLook;
using Wait = ShapeConversationLook::Wait;
using Turn = ShapeConversationLook::Turn;

// Goes through the same text parser a real reply uses.
std::optional<ShapeTurnResult> convReply(nlohmann::json object) { return ShapeTurnResult::parse(object.dump()); }

class ConversationLookTest : public ::testing::Test {
protected:
    void send(const std::string& text)
    {
        model.setText(text);
        model.send(moves);
    }
    // Answers the latest shapeDump call with no error.
    void answer(nlohmann::json object) { fake.shapes.back().done(convReply(std::move(object)), std::nullopt); }
    // Every look in these tests passes false as the last argument.
    ConvLook look(Wait wait = Wait::inline_, std::optional<std::string> first = std::nullopt) const { return ConvLook::of(model, wait, first, false); }

    TestMainQueue queue;
    FakeShapingMoves fake;
    ShapingMoves moves = fake.moves();
    ShapeConversationModel model{queue, queue.clock()};
};

TEST_F(ConversationLookTest, FreshModelShowsNoCardTheNoteAndADisabledShapeIt)
{
    const auto fresh = look();
    // A fresh model asks for the card turn but has no card content yet.
    EXPECT_EQ(fresh.turn, Turn::card);
    EXPECT_FALSE(fresh.card);
    EXPECT_EQ(fresh.placeholder, ConvLook::kPlaceholder);
    EXPECT_EQ(look(Wait::inline_, std::string("What first?")).placeholder, "What first?");
    EXPECT_TRUE(fresh.finishNote);
    EXPECT_EQ(fresh.mainTitle, "Shape it");
    EXPECT_FALSE(fresh.mainEnabled);
    model.setText("   \n ");
    EXPECT_FALSE(look().mainEnabled) << "blank text keeps the main button off";
    model.setText("the report");
    EXPECT_TRUE(look().mainEnabled);
}

TEST_F(ConversationLookTest, FacesByPlacement)
{
    send("tidy the garage");
    struct Row {
        const char* stage;
        Turn inlineTurn;
        Turn besideTurn;
    };
    // While shaping, the inline composer stays visible but its field, mic, finish note and escape
    // are off, and beside hides the composer.
    const auto check = [&](const Row& row) {
        const auto in = look(Wait::inline_);
        const auto beside = look(Wait::beside);
        EXPECT_EQ(in.turn, row.inlineTurn) << row.stage;
        EXPECT_EQ(beside.turn, row.besideTurn) << row.stage;
        EXPECT_TRUE(in.composer) << row.stage;
        EXPECT_FALSE(in.fieldEnabled) << row.stage;
        EXPECT_FALSE(in.micEnabled) << row.stage;
        EXPECT_FALSE(in.finishNote) << row.stage;
        EXPECT_FALSE(in.escapeEnabled) << row.stage;
        EXPECT_FALSE(beside.composer) << row.stage << ": beside hides the composer while shaping";
    };
    // Before any sink call the turn is working. thinking switches it to reasoning and shows the
    // text, and say shows the card, with a wait inline.
    check({"working", Turn::working, Turn::none});
    fake.shapes.back().sink->thinking("Weighing the garage");
    check({"reasoning", Turn::reasoning, Turn::none});
    EXPECT_EQ(look().reasoning, "Weighing the garage");
    fake.shapes.back().sink->say("Two jobs here.");
    check({"coach turn", Turn::cardAndWait, Turn::card});
    EXPECT_EQ(look(Wait::beside).card->say, "Two jobs here.");
    EXPECT_FALSE(look(Wait::beside).seconds) << "beside counts no seconds";

    // The final answer ends the turn. Its options become enabled chips, and the composer returns
    // beside.
    answer({{"say", "Two jobs here."}, {"ask", "Which first?"}, {"options", {"Garage", "Bank"}}, {"questionsLeft", 1}});
    const auto done = look(Wait::beside);
    EXPECT_EQ(done.turn, Turn::card);
    EXPECT_TRUE(done.composer) << "the composer returns once the turn ends";
    EXPECT_EQ(done.card->chips, (std::vector<std::string>{"Garage", "Bank"}));
    EXPECT_TRUE(done.card->chipsEnabled);
}

TEST_F(ConversationLookTest, SecondsShowFromTheThirdSecond)
{
    send("tidy the garage");
    fake.shapes.back().sink->say("Reading.");
    // Seconds stay hidden from 0 to 2 and show from 3, as "3s". Each step advances by the
    // difference, so elapsed equals the row's value.
    const std::pair<int, std::optional<std::string>> rows[] = {{0, std::nullopt}, {1, std::nullopt}, {2, std::nullopt}, {3, "3s"}, {4, "4s"}};
    int at = 0;
    for (const auto& [seconds, shown] : rows) {
        queue.advanceBy(Seconds(seconds - at));
        at = seconds;
        EXPECT_EQ(model.elapsed(), seconds);
        EXPECT_EQ(look().seconds, shown) << seconds;
    }
}

TEST_F(ConversationLookTest, QuestionBudgetPlaceholderAndCap)
{
    // A positive questionsLeft adds "at most N more", and 0 adds no note.
    const struct {
        int questionsLeft;
        std::optional<std::string> note;
    } rows[] = {{0, std::nullopt}, {1, "at most 1 more"}, {3, "at most 3 more"}};
    for (const auto& row : rows) {
        // A fresh model per row makes each send the latest shape call.
        ShapeConversationModel m(queue, queue.clock());
        m.setText("the report");
        m.send(moves);
        fake.shapes.back().done(convReply({{"say", "Sure."}, {"ask", "For whom?"}, {"questionsLeft", row.questionsLeft}}), std::nullopt);
        const auto shown = ConvLook::of(m, Wait::inline_, std::string("First words"), false);
        ASSERT_TRUE(shown.card);
        EXPECT_EQ(shown.card->question, "For whom?");
        EXPECT_EQ(shown.card->budget, row.note) << row.questionsLeft;
        EXPECT_EQ(shown.placeholder, ConvLook::kAnswerPlaceholder) << "an open question wins over the first placeholder";
        EXPECT_EQ(shown.mainTitle, "Send");
        EXPECT_FALSE(shown.finishNote);
    }

    send("the report");
    // When the cap is reached, the card shows kDailyLimit alone, with an empty say line and no
    // question.
    answer({{"say", "Sure."}, {"ask", "For whom?"}, {"capReached", true}});
    ASSERT_TRUE(model.capReached());
    const auto capped = look();
    ASSERT_TRUE(capped.card);
    EXPECT_EQ(capped.card->limit, std::string(ShapeConversationModel::kDailyLimit));
    EXPECT_EQ(capped.card->say, "") << "the limit line stands alone";
    EXPECT_FALSE(capped.card->question);
    EXPECT_TRUE(capped.fieldEnabled) << "the composer stays usable";
}

TEST_F(ConversationLookTest, DictationStatus)
{
    // The first toggle calls startDictation. Answering it with true and no string shows the
    // listening line.
    model.toggleDictation(moves);
    fake.starts.back()(true, std::nullopt);
    auto shown = look();
    EXPECT_EQ(shown.dictation, std::string(ConvLook::kListening));
    EXPECT_TRUE(shown.dictationAccent);
    EXPECT_FALSE(shown.fieldEnabled);
    EXPECT_TRUE(shown.micEnabled) << "a second click stops the recording";
    // The second toggle calls finishDictation, and the status shows writing with the mic busy
    // until that finish call is answered.
    model.toggleDictation(moves);
    shown = look();
    EXPECT_EQ(shown.dictation, std::string(ConvLook::kWriting));
    EXPECT_FALSE(shown.dictationAccent);
    EXPECT_TRUE(shown.micBusy);
    // Finishing with text clears the dictation line.
    fake.finishes.back()("tidy the garage", std::nullopt);
    EXPECT_FALSE(look().dictation);
}

} // namespace
