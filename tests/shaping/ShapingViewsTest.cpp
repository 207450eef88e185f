#include "onboarding/screens/ShapingWork.h"
#include "shaping/views/ShapeConversationView.h"

#include "FakeShapingMoves.h"
#include "TestMainQueue.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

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

class ConversationViewTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeShapingMoves fake;
    ShapingMoves moves = fake.moves();
    ShapeConversationModel model{queue, queue.clock()};
    int clicks = 0;
    ShapeConversationView view{model, moves, queue, ShapeConversationView::Fields{std::nullopt, [this] { ++clicks; }, ShapeConversationLook::Wait::inline_, std::nullopt, false}};
};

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

TEST_F(ConversationViewTest, ChipsAnswerWithoutClickAndNotWhileShaping)
{
    model.setText("the report");
    view.submit();
    fake.shapes.back().done(ShapeTurnResult::parse(R"({"say":"Sure.","ask":"For whom?","options":["Sam","Me"]})"), std::nullopt);
    ASSERT_EQ(view.shown().card->chips.size(), 2u);
    const int before = clicks;
    view.choose("Sam");
    EXPECT_EQ(clicks, before) << "a chip is not a click";
    ASSERT_EQ(fake.shapes.size(), 2u);
    EXPECT_EQ(model.record().answeredByChip, (std::vector<bool>{true}));
    view.choose("Me");
    EXPECT_EQ(fake.shapes.size(), 2u) << "chips do nothing while a turn is in flight";
    EXPECT_EQ(model.record().answeredByChip.size(), 1u);
}

} // namespace
