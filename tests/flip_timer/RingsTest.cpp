/*
 * Tests ring and dot views placed in a small window whose fake display options can ask for reduced
 * motion. ProgressRing clamps its value to 0 to 1. Under reduced motion it draws the value at
 * once. Otherwise it is grown only once shown, and it animates from 0 after a delay. SessionRing
 * derives planned minutes from the planned span or from plannedMinutes, and it sets its tooltip
 * and colours from them. MovedRing rounds its percent and picks its size from a compact flag.
 * StatusDot drops its halo and pulse under reduced motion.
 */
#include "flip_timer/MovedRing.h"
#include "flip_timer/ProgressRing.h"
#include "flip_timer/SessionRing.h"
#include "flip_timer/StatusDot.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"

#include "FakeDisplayOptions.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// A window root that may ask for less motion, with an empty column.
struct RingRoot {
    // The reduced-motion flag is set on the fake before Appearance and the views read it.
    explicit RingRoot(bool reduceMotion) { desktop.setReduceMotion(reduceMotion); }

    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    // The content page carries a QVBoxLayout, so add can append views to it.
    TextSized root{scale, appearance, [] {
                       auto* page = new QWidget;
                       new QVBoxLayout(page);
                       return page;
                   }};

    template <typename View>
    View* add(View* view)
    {
        // Showing the root and processing events lets each view react to being shown, which starts
        // a ProgressRing's growth.
        root.content()->layout()->addWidget(view);
        root.show();
        QApplication::processEvents();
        return view;
    }
};

// A fixed wall time, so the session cases do not depend on the current clock.
const WallTime kRingTen = WallTime(sys_days{year{2026} / March / 3} + hours{10});

} // namespace

TEST(ProgressRingTest, GrowsInOnceShownAndJumpsUnderReduceMotion)
{
    RingRoot calm(true);
    auto* jumps = calm.add(new ProgressRing(0.4, {Palette::Color::accent}, {Palette::Color::text4, 0.3}, 44, 5, 0.05));
    EXPECT_TRUE(jumps->grown());
    EXPECT_DOUBLE_EQ(jumps->drawnNow(), 0.4);
    jumps->setValue(1.7);
    // Values outside 0 to 1 are clamped: 1.7 draws as 1 and -0.5 as 0.
    EXPECT_DOUBLE_EQ(jumps->drawnNow(), 1.0);
    jumps->setValue(-0.5);
    EXPECT_DOUBLE_EQ(jumps->drawnNow(), 0.0);

    RingRoot moving(false);
    auto* grows = new ProgressRing(0.4, {Palette::Color::accent}, {Palette::Color::text4, 0.3}, 44, 5, 0.05);
    // A ring that has not been shown yet is not grown.
    EXPECT_FALSE(grows->grown());
    moving.add(grows);
    EXPECT_TRUE(grows->grown());
    EXPECT_DOUBLE_EQ(grows->drawnNow(), 0.0) << "waits out its entrance delay";
    // qWaitFor polls for up to 3000 ms until the animation reaches the value.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grows->drawnNow() == 0.4; }, 3000));
}

TEST(SessionRingTest, PlannedMinutesColoursAndHelp)
{
    struct Case {
        const char* name;
        std::optional<WallTime> start;
        std::optional<WallTime> end;
        std::optional<std::int64_t> planned;
        int minutes;
    };
    for (const Case& c : {
             // 24 min 30 s rounds up to 25. Without an end, or with an end before the start,
             // plannedMinutes is used. An end equal to the start with nothing planned gives 0.
             Case{"24.5 minutes round up", kRingTen, kRingTen + minutes{24} + seconds{30}, std::nullopt, 25},
             Case{"no planned end", kRingTen, std::nullopt, 40, 40},
             Case{"an end before the start falls back", kRingTen, kRingTen - minutes{5}, 30, 30},
             Case{"an end at the start falls back", kRingTen, kRingTen, std::nullopt, 0},
             Case{"neither", std::nullopt, std::nullopt, std::nullopt, 0},
         }) {
        SessionView::Active a;
        a.plannedStart = c.start;
        a.plannedEnd = c.end;
        a.plannedMinutes = c.planned;
        EXPECT_EQ(SessionRing::plannedMinutes(a), c.minutes) << c.name;
    }
    SessionView::Active none;
    RingRoot root(true);
    auto* ring = root.add(new SessionRing(none, 0.5, false));
    // With nothing planned the ring reads 0 minutes, uses the primary tint, and has a track
    // opacity of 0.22.
    EXPECT_EQ(ring->toolTip(), "Planned: 0 minutes");
    EXPECT_EQ(ring->tint().color, Palette::Color::primary);
    EXPECT_EQ(ring->track().opacity, 0.22);
    SessionView::Active one;
    one.plannedMinutes = 1;
    // With the last argument true, both tint and track switch to the over colour and the track's
    // opacity rises to 0.45. The label also turns singular for 1.
    ring->update(one, 0.1, true);
    EXPECT_EQ(ring->toolTip(), "Planned: 1 minute");
    EXPECT_EQ(ring->tint().color, Palette::Color::over);
    EXPECT_EQ(ring->track().color, Palette::Color::over);
    EXPECT_EQ(ring->track().opacity, 0.45);
    EXPECT_DOUBLE_EQ(ring->drawnNow(), 0.1);
    EXPECT_EQ(ring->width(), 46);
}

TEST(MovedRingTest, PercentHelpAndSizes)
{
    // Percent rounds half up: 0.666 gives 67 and 0.125 gives 13.
    EXPECT_EQ(MovedRing::percent(0.666), 67);
    EXPECT_EQ(MovedRing::percent(0.125), 13);
    EXPECT_EQ(MovedRing::percent(0.0), 0);
    RingRoot root(true);
    auto* compact = root.add(new MovedRing(0.666, 3, 1, true));
    // "session" follows the second count, so 1 keeps it singular even though the first count is 3.
    EXPECT_EQ(compact->toolTip(), "3 of 1 session");
    EXPECT_EQ(compact->accessibleName(), "Moved the work. 3 of 1 session");
    EXPECT_EQ(compact->ring()->width(), 44);
    EXPECT_EQ(compact->ring()->lineWidth(), 5);
    // A non-compact ring is 62 wide with an 8-point line, against 44 and 5 for a compact one.
    auto* wide = root.add(new MovedRing(0.5, 2, 4, false));
    EXPECT_EQ(wide->ring()->width(), 62);
    EXPECT_EQ(wide->ring()->lineWidth(), 8);
}

TEST(StatusDotTest, NoHaloUnderReduceMotion)
{
    RingRoot calm(true);
    auto* dot = calm.add(new StatusDot(Qt::red, true));
    EXPECT_FALSE(dot->showsHalo());
    EXPECT_FALSE(dot->pulsing());
}
