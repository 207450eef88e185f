/*
 * Exercises the press-and-hold button with synthetic mouse events and a controllable main queue,
 * so timing is stepped exactly rather than waited for. The tests cover the hold threshold, one
 * action per hold, release away from the button, keyboard immunity, cancellation on hide or
 * delete, the reduce-motion fill and the spoken label.
 */
#include "interventions/HoldButton.h"

#include "KitTestRoot.h"
#include "TestMainQueue.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Sends the event straight to the widget, bypassing the window system. The buttons state is empty
// on release and left-held otherwise, as in a real press.
void mouse(QWidget* widget, QEvent::Type type, QPointF at = {10, 10})
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class HoldButtonTest : public ::testing::Test {
protected:
    // Every button counts its action on the fixture and runs its timers on the fixture's queue, so
    // advanceBy alone decides when a hold completes.
    HoldButton* make(double seconds = 3)
    {
        return window.add(new HoldButton("Hold 3s to open for 10 minutes", "Keep holding…", seconds, Palette::Color::drift,
                                         [this] { ++actions; }, queue),
                          300);
    }

    TestMainQueue queue;
    KitTestRoot window;
    int actions = 0;
};

TEST_F(HoldButtonTest, OnlyAFullHoldRunsTheActionAndOnlyOnce)
{
    auto* button = make();
    mouse(button, QEvent::MouseButtonPress);
    EXPECT_TRUE(button->holding());
    EXPECT_EQ(button->label(), "Keep holding…");
    // A one-second press released early must never fire, even after ten more seconds, and the
    // label returns to its resting text.
    queue.advanceBy(1s);
    mouse(button, QEvent::MouseButtonRelease);
    queue.advanceBy(10s);
    EXPECT_EQ(actions, 0); // a one-second press
    EXPECT_FALSE(button->holding());
    EXPECT_EQ(button->label(), "Hold 3s to open for 10 minutes");

    mouse(button, QEvent::MouseButtonPress);
    // One millisecond short of three seconds nothing fires; the final millisecond crosses the
    // threshold.
    queue.advanceBy(2999ms);
    EXPECT_EQ(actions, 0);
    queue.advanceBy(1ms); // exactly three seconds
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(button->holding()); // still held until released
    queue.advanceBy(7s); // held for ten
    mouse(button, QEvent::MouseButtonPress); // a second press while held starts nothing
    queue.advanceBy(5s);
    EXPECT_EQ(actions, 1);
    mouse(button, QEvent::MouseButtonRelease);
    EXPECT_FALSE(button->holding());
}

TEST_F(HoldButtonTest, ReleasingOffTheButtonStillEndsTheHoldAndKeysDoNothing)
{
    auto* button = make();
    mouse(button, QEvent::MouseButtonPress);
    QMouseEvent away(QEvent::MouseMove, QPointF(-200, -50), button->mapToGlobal(QPointF(-200, -50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &away);
    EXPECT_TRUE(button->holding()); // moving off does not cancel
    // Releasing away from the button still ends the hold, so no action fires later.
    mouse(button, QEvent::MouseButtonRelease, {-200, -50});
    queue.advanceBy(5s);
    EXPECT_EQ(actions, 0);

    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    for (auto key : {Qt::Key_Space, Qt::Key_Return}) QTest::keyClick(button, key);
    queue.advanceBy(5s);
    EXPECT_EQ(actions, 0);
}

TEST_F(HoldButtonTest, RemovalMidHoldCancelsTheAction)
{
    auto* button = make();
    mouse(button, QEvent::MouseButtonPress);
    queue.advanceBy(1s);
    // Hiding or deleting the button mid-hold both keep the action from ever firing.
    button->hide();
    queue.advanceBy(5s);
    EXPECT_EQ(actions, 0);

    auto* other = make();
    mouse(other, QEvent::MouseButtonPress);
    delete other;
    queue.advanceBy(5s);
    EXPECT_EQ(actions, 0);
}

TEST_F(HoldButtonTest, ReduceMotionJumpsTheFillButStillWaitsTheHold)
{
    window.desktop.setReduceMotion(true);
    auto* button = make();
    mouse(button, QEvent::MouseButtonPress);
    // With reduce motion the fill jumps to full at once, but the two-second wait below still runs
    // no action.
    EXPECT_EQ(button->progress(), 1.0);
    queue.advanceBy(2s);
    EXPECT_EQ(actions, 0);
    mouse(button, QEvent::MouseButtonRelease);
    EXPECT_EQ(button->progress(), 0.0);
}

TEST_F(HoldButtonTest, AccessibleLabelCutsTheSeconds)
{
    // The spoken seconds are cut down, not rounded, so 2.9 reads as 2.
    EXPECT_EQ(HoldButton::accessibleLabel("Hold", 2.9), "Hold. Hold for 2 seconds to confirm.");
    EXPECT_EQ(HoldButton::accessibleLabel("Hold", 8), "Hold. Hold for 8 seconds to confirm.");
    EXPECT_EQ(make(2.9)->accessibleName(), "Hold 3s to open for 10 minutes. Hold for 2 seconds to confirm.");
}
