/*
 * Drives the block view through a test main queue and a test root window. It checks the view's
 * width-based metrics, the labels it builds from its values, clamping of a long commitment, key
 * and click handling of the back action, and in-place updates of the time line. Every view comes
 * from the fixture's make, which wires the back and override callbacks to counters and lays the
 * view out before any assertion reads labels or sizes.
 */
#include "interventions/BlockView.h"

#include "interventions/HoldButton.h"
#include "kit/KitLabel.h"
#include "kit/PillButton.h"

#include "KitTestRoot.h"
#include "TestMainQueue.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Collects the text of every KitLabel below the widget, so tests check that a label is present
// without depending on layout order.
QStringList texts(const QWidget* view)
{
    QStringList out;
    for (auto* label : view->findChildren<KitLabel*>()) out << label->text();
    return out;
}

} // namespace

class BlockViewTest : public ::testing::Test {
protected:
    // Overwrites any callbacks in the values with counters on the fixture and parents the view
    // into the root's content. It then sizes both root and view to the given width and flushes
    // posted events, so layout requests are handled before the caller inspects geometry.
    BlockView* make(BlockView::Values values, int width = 1000)
    {
        values.onBack = [this] { ++backs; };
        values.onOverride = [this] { ++overrides; };
        auto* view = new BlockView(std::move(values), queue);
        view->setParent(window.root.content());
        window.root.resize(width, 800);
        window.root.show();
        view->resize(width, 800);
        view->show();
        QCoreApplication::sendPostedEvents();
        return view;
    }

    TestMainQueue queue;
    KitTestRoot window;
    int backs = 0;
    int overrides = 0;
};

TEST_F(BlockViewTest, ColumnsByWidth)
{
    // The wide flag flips between 1799 and 1800, and the column keeps growing past that point,
    // from 612 at 1800 to 840 at 3000.
    const std::pair<double, BlockView::Metrics> rows[] = {
        {1000, {false, 520}}, {1799, {false, 611.66}}, {1800, {true, 612}}, {2000, {true, 680}}, {3000, {true, 840}}};
    for (const auto& [width, expected] : rows) {
        const auto got = BlockView::metrics(width);
        EXPECT_EQ(got.wide, expected.wide) << width;
        EXPECT_NEAR(got.column, expected.column, 0.01) << width;
    }
}

TEST_F(BlockViewTest, ShowsItsGroupsAndNamesTheHold)
{
    auto* view = make({"Publish the pricing page", QString("Draft the hero line"), "12 min left", "Five minutes on Slack.",
                       "<b>Ana</b>", 8});
    const auto shown = texts(view);
    for (const char* text : {"Session running", "Publish the pricing page", "First move", "Draft the hero line",
                             "12 min left", "Five minutes on Slack.", "<b>Ana</b> finds out how this goes."}) {
        EXPECT_TRUE(shown.contains(text)) << text;
    }
    EXPECT_EQ(view->holdButton()->label(), "Hold 8s to open for 10 minutes");
    // At width 1000 the column widget is 96 wider than the metrics column of 520.
    EXPECT_EQ(view->findChild<QWidget*>("blockColumn")->width(), 520 + 96);

    // With no first move there is no First move heading, and a 2.5 second hold is shown as 3s.
    auto* plain = make({"Write", std::nullopt, "", "", "", 2.5}, 2000);
    EXPECT_TRUE(plain->current().wide);
    EXPECT_FALSE(texts(plain).contains("First move"));
    EXPECT_EQ(plain->holdButton()->label(), "Hold 3s to open for 10 minutes");
}

TEST_F(BlockViewTest, LongCommitmentStopsAtThreeLines)
{
    auto* view = make({QString("Rewrite the onboarding flow so that ").repeated(12), std::nullopt, "", "", "", 5});
    const auto* commitment = view->findChild<KitLabel*>("blockCommitment");
    // Twelve repeats cannot fit, so the text is cut to three lines, which means two line breaks,
    // and ends in an ellipsis.
    EXPECT_EQ(commitment->text().count('\n'), 2);
    EXPECT_TRUE(commitment->text().endsWith(QStringLiteral("…")));
}

TEST_F(BlockViewTest, ReturnGoesBackOnceAndOtherKeysDoNothing)
{
    auto* view = make({"Write", std::nullopt, "", "", "", 5});
    window.root.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.root));
    // None of these keys may call onBack; only Return and a click on the back button do, each
    // adding exactly one.
    for (auto key : {Qt::Key_Escape, Qt::Key_Space, Qt::Key_Tab}) QTest::keyClick(view, key);
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(view->backButton()->focusPolicy(), Qt::NoFocus); // Space can never reach it
    EXPECT_EQ(backs, 0);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(backs, 1);
    QTest::mouseClick(view->backButton(), Qt::LeftButton);
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(overrides, 0);
}

// A new time line takes its label's place while the plate stays up: a hold
// under way goes on; a line that comes or goes builds the column again.
TEST_F(BlockViewTest, ANewTimeLineLeavesAHoldUnderWay)
{
    auto* view = make({"Write", std::nullopt, "19m left in this session", "", "", 5});
    auto* hold = view->holdButton();
    QTest::mousePress(hold, Qt::LeftButton);
    // The hold must already be under way, so the test can show that a changed time line neither
    // rebuilds the button nor ends the hold.
    ASSERT_TRUE(hold->holding());
    view->setRemaining("18m left in this session");
    EXPECT_EQ(view->holdButton(), hold);
    EXPECT_TRUE(hold->holding());
    EXPECT_TRUE(texts(view).contains("18m left in this session"));
    EXPECT_FALSE(texts(view).contains("19m left in this session"));
    QTest::mouseRelease(hold, Qt::LeftButton);

    // An empty time line removes its label, and a non-empty one brings a label back.
    view->setRemaining("");
    EXPECT_FALSE(texts(view).contains("18m left in this session"));
    view->setRemaining("1m past your plan");
    EXPECT_TRUE(texts(view).contains("1m past your plan"));
}
