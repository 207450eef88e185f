/*
 * Tests for the shaping views, driven by a TestMainQueue whose time moves only when a test calls
 * advanceBy, so each check lands at an exact instant. ShapingWork is checked for turning its
 * phrases on a period and cross-fading between them. ComposerField is checked for growing a line
 * at a time and for Return handling. ShapeConversationView is checked against a FakeShapingMoves
 * that records every shape call in fake.shapes, so a test can see whether a submit or chip sent
 * anything and can answer the pending call itself.
 */
#include "kit/OptionChip.h"
#include "onboarding/screens/ShapingWork.h"
#include "shaping/views/ComposerField.h"
#include "shaping/views/FixedDigitsLine.h"
#include "shaping/views/ShapeConversationView.h"

#include "FakeShapingMoves.h"
#include "KitTestRoot.h"
#include "TestMainQueue.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <map>
#include <gtest/gtest.h>

namespace {

// With six phrases and a 1.9-s period, the turn falls exactly on 1.9 s and not at 1.8 s. Four more
// periods reach the sixth phrase at 9.5 s, and one more wraps back to "one" at 11.4 s. Hidden, it
// stops turning; with one phrase it never changes. The accessible name is a fixed label whatever
// phrase is showing.
TEST(ShapingWorkTest, TurnsEveryPeriodWhileShown)
{
    TestMainQueue queue;
    const QStringList phrases{"one", "two", "three", "four", "five", "six"};
    ShapingWork work(phrases, 1.9, true, queue);
    work.show();
    EXPECT_EQ(work.phrase(), "one");
    queue.advanceBy(Seconds(1.8));
    EXPECT_EQ(work.phrase(), "one");
    queue.advanceBy(Seconds(0.1));
    EXPECT_EQ(work.phrase(), "two");
    queue.advanceBy(Seconds(1.9 * 4));
    EXPECT_EQ(work.phrase(), "six");
    queue.advanceBy(Seconds(1.9));
    EXPECT_EQ(work.phrase(), "one") << "back to the first after the last (11.4 s)";
    work.hide();
    queue.advanceBy(Seconds(10));
    EXPECT_EQ(work.phrase(), "one") << "no turning off screen";

    ShapingWork single(QStringList{"only"}, 1.9, false, queue);
    single.show();
    queue.advanceBy(Seconds(10));
    EXPECT_EQ(single.phrase(), "only");
    EXPECT_EQ(work.accessibleName(), QString::fromUtf8("Cutting it down\u2026"));
}

// leaving() names the outgoing phrase while it fades out over the new one. Under reduced motion
// there is never an outgoing phrase, so the swap happens at once.
TEST(ShapingWorkTest, EachTurnCrossFadesUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduce motion" : "motion");
        TestMainQueue queue;
        KitTestRoot window;
        window.desktop.setReduceMotion(reduced);
        auto* work = window.add(new ShapingWork(QStringList{"one", "two"}, 1.9, false, queue));
        EXPECT_EQ(work->leaving(), "");
        queue.advanceBy(Seconds(1.9));
        EXPECT_EQ(work->phrase(), "two");
        EXPECT_EQ(work->leaving(), reduced ? "" : "one") << "the old phrase fades out over the new";
        // 0.14 s is half of the 0.28-s fade, so the old phrase must still be there at this point.
        queue.advanceBy(Seconds(0.14));
        EXPECT_EQ(work->leaving(), reduced ? "" : "one");
        queue.advanceBy(ShapingWork::kCrossFade);
        EXPECT_EQ(work->leaving(), "") << "gone once the 0.28-s fade is over";
        EXPECT_EQ(work->phrase(), "two");
    }
}

// The composer's field at a fixed width: how many lines it shows and how
// tall it is for a text of `words` words.
struct ComposerFieldRig {
    KitTestRoot window;
    int submits = 0;
    // The field is added to the window at width 260, and submits counts each call the field makes
    // to its submit callback.
    ComposerField* field = window.add(new ComposerField([this] { ++submits; }), 260);

    // Builds "word0 word1 …" with the given count. It settles the window before reading the
    // height, so the height reflects the new text's layout.
    int heightFor(int words)
    {
        QString text;
        for (int i = 0; i < words; ++i) text += (i ? " " : "") + QStringLiteral("word%1").arg(i);
        field->setText(text);
        window.settle();
        return field->height();
    }
};

// The loop adds one word per pass until the text wraps to six lines, with 200 words as a bound. It
// records each new visible line count in order and the first height seen for each count. The four
// heights must then step by the same amount, more than 10 px, with no growth past four lines.
TEST(ComposerFieldTest, GrowsFromOneLineToFourThenScrolls)
{
    ComposerFieldRig rig;
    EXPECT_EQ(rig.field->lines(), 1) << "empty, it is one line tall";
    std::map<int, int> heightAt; // lines shown: the field's height
    std::vector<int> seen;
    for (int words = 1; rig.field->wrappedLines() < 6 && words < 200; ++words) {
        const int height = rig.heightFor(words);
        const int lines = rig.field->lines();
        if (seen.empty() || seen.back() != lines) seen.push_back(lines);
        // emplace keeps the first height stored for a line count. On a repeat it points at that
        // stored value, so the check below proves every text with the same line count gives the
        // same height.
        const auto [at, fresh] = heightAt.emplace(lines, height);
        EXPECT_EQ(at->second, height) << "one height for " << lines << " lines";
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4})) << "it grows a line at a time, up to four";
    ASSERT_EQ(heightAt.size(), 4u);
    const int step = heightAt[2] - heightAt[1];
    EXPECT_GT(step, 10);
    EXPECT_EQ(heightAt[3] - heightAt[2], step);
    EXPECT_EQ(heightAt[4] - heightAt[3], step);
    // lines() stops at four while wrappedLines() counts every wrapped line, which is why the
    // scroll bar must have room here.
    EXPECT_GE(rig.field->wrappedLines(), 6);
    EXPECT_EQ(rig.field->height(), heightAt[4]) << "past four lines it stops growing";
    EXPECT_GT(rig.field->verticalScrollBar()->maximum(), 0) << "and scrolls";

    // Going back to a single word must shrink the field to the one-line height and return the
    // scroll position to the top.
    rig.heightFor(1);
    EXPECT_EQ(rig.field->height(), heightAt[1]) << "it shrinks back with its text";
    EXPECT_EQ(rig.field->verticalScrollBar()->value(), 0) << "from its first line";
}

// Four modifier sets, each pressed with Return and with Enter, give 8 submits. The text stays
// "tidy", so no key press inserted a line break.
TEST(ComposerFieldTest, ReturnSubmitsWithAnyModifierAndNeverBreaksTheLine)
{
    ComposerFieldRig rig;
    QTest::keyClicks(rig.field, "tidy");
    for (const auto modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                 Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        QTest::keyClick(rig.field, Qt::Key_Return, modifiers);
        QTest::keyClick(rig.field, Qt::Key_Enter, modifiers);
    }
    EXPECT_EQ(rig.submits, 8);
    EXPECT_EQ(rig.field->text(), "tidy");
}

class ConversationViewTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeShapingMoves fake;
    ShapingMoves moves = fake.moves();
    ShapeConversationModel model{queue, queue.clock()};
    int clicks = 0;
    // The second Fields member counts the owner's clicks; the other members are given as shown and
    // not checked here.
    ShapeConversationView view{model, moves, queue, ShapeConversationView::Fields{std::nullopt, [this] { ++clicks; }, ShapeConversationLook::Wait::inline_, std::nullopt, false}};
};

// A blank text still reaches the owner as a click but starts no shape call. Real text makes
// exactly one call, disables the field and puts the view in the working turn.
TEST_F(ConversationViewTest, ReturnOnBlankClicksAndSendsNothing)
{
    QTest::keyClicks(view.field(), "   ");
    EXPECT_EQ(model.text(), "   ");
    QTest::keyClick(view.field(), Qt::Key_Return);
    EXPECT_EQ(clicks, 1) << "the owner hears every submit";
    EXPECT_TRUE(fake.shapes.empty());

    view.field()->clear();
    QTest::keyClicks(view.field(), "tidy the garage");
    QTest::keyClick(view.field(), Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(fake.shapes.size(), 1u);
    EXPECT_FALSE(view.field()->isEnabled()) << "no typing while the coach works";
    EXPECT_EQ(view.shown().turn, ShapeConversationLook::Turn::working);
}

// playChip records how many shape calls existed when it ran. "chip after 1 turns" therefore proves
// the cue plays before the chip's answer makes the second call. A chip press is not counted as a
// click. A second chip while that turn is in flight sends nothing and adds nothing to
// answeredByChip.
TEST_F(ConversationViewTest, ChipsAnswerWithoutClickAndNotWhileShaping)
{
    std::vector<std::string> heard;
    model.playChip = [&] { heard.push_back("chip after " + std::to_string(fake.shapes.size()) + " turns"); };
    model.setText("the report");
    view.submit();
    // Completes the first turn with a question and two options, which become the card's two chips.
    fake.shapes.back().done(ShapeTurnResult::parse(R"({"say":"Sure.","ask":"For whom?","options":["Sam","Me"]})"), std::nullopt);
    ASSERT_EQ(view.shown().card->chips.size(), 2u);
    const int before = clicks;
    OptionChip* sam = nullptr;
    for (auto* chip : view.findChildren<OptionChip*>())
        if (chip->text() == "Sam") sam = chip;
    ASSERT_TRUE(sam);
    sam->click();
    EXPECT_EQ(heard, (std::vector<std::string>{"chip after 1 turns"})) << "the chip's cue sounds before its answer goes";
    EXPECT_EQ(clicks, before) << "a chip is not a click";
    ASSERT_EQ(fake.shapes.size(), 2u);
    EXPECT_EQ(model.record().answeredByChip, (std::vector<bool>{true}));
    view.choose("Me");
    EXPECT_EQ(fake.shapes.size(), 2u) << "chips do nothing while a turn is in flight";
    EXPECT_EQ(model.record().answeredByChip.size(), 1u);
}

TEST_F(ConversationViewTest, ShiftReturnSendsTooAndTheTextKeepsOneLine)
{
    QTest::keyClicks(view.field(), "call the bank");
    QTest::keyClick(view.field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(fake.shapes.size(), 1u);
    // The sent turn's "text" equals the typed text exactly, so Shift+Return sent it without adding
    // a line break.
    EXPECT_EQ(fake.shapes[0].turns.back().value("text", ""), "call the bank");
}

// Two seconds after the coach starts speaking, the "seconds" label is still hidden; at 3 s it
// shows "3s". With motion it starts near clear and rises past 0.3 within 0.1 s; with reduced
// motion it is fully opaque at once. After kSecondsFade it is fully opaque either way.
TEST(ConversationSecondsTest, TheSecondsFadeInFromTheThirdUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduce motion" : "motion");
        TestMainQueue queue;
        FakeShapingMoves fake;
        ShapingMoves moves = fake.moves();
        ShapeConversationModel model{queue, queue.clock()};
        KitTestRoot window;
        window.desktop.setReduceMotion(reduced);
        auto* view = window.add(new ShapeConversationView(model, moves, queue, {}));
        model.setText("the report");
        view->submit();
        fake.shapes.back().sink->say("Looking at it.");
        queue.advanceBy(Seconds(2));
        // The label is found by its object name, so renaming it in the view breaks this lookup.
        auto* seconds = view->findChild<FixedDigitsLine*>("seconds");
        ASSERT_TRUE(seconds);
        EXPECT_TRUE(seconds->isHidden()) << "never 0s to 2s";
        queue.advanceBy(Seconds(1));
        EXPECT_FALSE(seconds->isHidden());
        EXPECT_EQ(seconds->text(), "3s");
        if (reduced) {
            EXPECT_EQ(seconds->opacity(), 1) << "at once";
        } else {
            EXPECT_LT(seconds->opacity(), 0.1) << "it starts clear";
            queue.advanceBy(Seconds(0.1));
            EXPECT_GT(seconds->opacity(), 0.3);
            EXPECT_LT(seconds->opacity(), 1);
        }
        queue.advanceBy(ShapeConversationView::kSecondsFade);
        EXPECT_EQ(seconds->opacity(), 1);
    }
}

} // namespace
