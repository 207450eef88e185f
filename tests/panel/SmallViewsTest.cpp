/*
 * Widget tests for small panel views, each added to a SmallViewRoot so it is laid out and shown
 * inside a real window with controlled display options and text scale. They check StatusTag's
 * exact-word status table and its sizing, and MicButton's busy and dictating behaviour with and
 * without reduced motion. They also check StatusDot's pulse, and that TodayClock redraws once per
 * minute boundary on a test clock it does not drive itself.
 */
#include "FakeDisplayOptions.h"
#include "FakeLocaleFormats.h"
#include "TestMainQueue.h"
#include "TimeZoneGuard.h"
#include "flip_timer/StatusDot.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "panel/MicButton.h"
#include "panel/StatusTag.h"
#include "panel/TodayClock.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Palette::Color;

namespace {

// A window root of one look and text size with an empty column.
struct SmallViewRoot {
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    // The page factory makes an empty widget with a vertical layout, which add relies on when it
    // calls layout()->addWidget.
    TextSized root{scale, appearance, [] {
                       auto* page = new QWidget;
                       new QVBoxLayout(page);
                       return page;
                   }};

    template <typename View>
    View* add(View* view)
    {
        root.content()->layout()->addWidget(view);
        root.show();
        QApplication::processEvents();
        return view;
    }
};

} // namespace

TEST(StatusTagTest, MetaByExactStatusWord)
{
    struct Row {
        const char* status;
        std::optional<StatusTag::Meta> meta;
    };
    // Matching is exact: an unknown word, the empty string, a different letter case or a leading
    // blank all give no meta.
    for (const auto& row : std::vector<Row>{{"in_progress", StatusTag::Meta{"In progress", Color::accentInk, "bolt.fill"}},
             {"completed", StatusTag::Meta{"Completed", Color::accentInk, "checkmark"}},
             {"abandoned", StatusTag::Meta{"Let it go", Color::text3, "hand.raised"}},
             {"missed", StatusTag::Meta{"Missed", Color::overInk, "exclamationmark"}},
             {"rescheduled", StatusTag::Meta{"Parked", Color::text3, "pause"}},
             {"set_aside", StatusTag::Meta{"Set aside", Color::text3, "tray.and.arrow.down"}},
             {"archived", StatusTag::Meta{"Evaporated", Color::text3, "wind"}},
             {"progressed", std::nullopt},
             {"", std::nullopt},
             {"Completed", std::nullopt},
             {" completed", std::nullopt}}) {
        EXPECT_EQ(StatusTag::meta(row.status), row.meta) << row.status;
    }
}

TEST(StatusTagTest, NoTagTakesNoSpaceAndSolidAddsItsPadding)
{
    SmallViewRoot root;
    auto* none = root.add(new StatusTag("progressed", true));
    // A status with no meta collapses to zero size rather than showing an empty tag.
    EXPECT_EQ(none->size(), QSize(0, 0));
    auto* solid = root.add(new StatusTag("set_aside", true));
    auto* bare = root.add(new StatusTag("set_aside", false));
    // Solid and bare differ only by padding: 16 wider and 8 taller in total.
    EXPECT_EQ(solid->sizeHint() - bare->sizeHint(), QSize(16, 8));
    EXPECT_EQ(solid->accessibleName(), "Set aside");
}

TEST(MicButtonTest, BusyIgnoresPressesAndDictatingShowsTheStop)
{
    SmallViewRoot root;
    int presses = 0;
    // The button starts busy and disabled, so this click never reaches the callback.
    auto* button = root.add(new MicButton(false, true, [&] { ++presses; }));
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 0);
    button->setBusy(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(button->toolTip(), "Say it");
    EXPECT_EQ(button->size(), QSize(34, 34));

    // With motion allowed the switch to the dictating face is animated; the next test shows the
    // same call switching at once under reduced motion.
    button->setDictating(true);
    EXPECT_TRUE(button->easing()) << "motion allowed: the face eases";
}

TEST(MicButtonTest, ReduceMotionChangesTheFaceAtOnce)
{
    SmallViewRoot root;
    // Reduced motion is set before the button is created.
    root.desktop.setReduceMotion(true);
    auto* button = root.add(new MicButton(false, false, [] {}));
    button->setDictating(true);
    EXPECT_FALSE(button->easing());
    EXPECT_TRUE(button->dictating());
}

TEST(StatusDotTest, OnlyALiveDotPulses)
{
    SmallViewRoot root;
    auto* still = root.add(new StatusDot(Qt::red, false));
    auto* live = root.add(new StatusDot(Qt::red, true));
    EXPECT_FALSE(still->showsHalo());
    EXPECT_FALSE(still->pulsing());
    EXPECT_TRUE(live->pulsing());
    live->setLive(false);
    EXPECT_FALSE(live->pulsing());
}

TEST(TodayClockTest, OverMidnightBothLinesChangeTogetherOnceAMinute)
{
    // Pinning the time zone to UTC makes the shown date and time independent of the machine's
    // zone.
    TimeZoneGuard zone("UTC0");
    TestMainQueue queue;
    // Monday 14 December 2026, 23:59:30.
    queue.setWallTime(WallTime{} + std::chrono::sys_days{std::chrono::year{2026} / 12 / 14}.time_since_epoch() + 23h + 59min + 30s);
    FakeLocaleFormats locale;
    SmallViewRoot root;
    auto* clock = root.add(new TodayClock(queue.clock(), queue, locale));
    EXPECT_EQ(clock->shownDate(), "Monday, December 14");
    EXPECT_EQ(clock->shownTime(), "11:59 PM");
    EXPECT_EQ(clock->redraws(), 1);

    // 29 s brings the clock to one second before midnight, so nothing redraws; the next second
    // crosses both the minute and the day, and both lines change in the single second redraw.
    queue.advanceBy(29s);
    EXPECT_EQ(clock->redraws(), 1) << "nothing can change before the minute";
    EXPECT_EQ(clock->shownDate(), "Monday, December 14");
    queue.advanceBy(1s);
    EXPECT_EQ(clock->redraws(), 2);
    EXPECT_EQ(clock->shownDate(), "Tuesday, December 15");
    EXPECT_EQ(clock->shownTime(), "12:00 AM");
    queue.advanceBy(59s);
    EXPECT_EQ(clock->redraws(), 2);
    queue.advanceBy(1s);
    EXPECT_EQ(clock->redraws(), 3);
    EXPECT_EQ(clock->shownTime(), "12:01 AM");
    // Ten more minutes cross ten more boundaries: 3 + 10 = 13 redraws.
    queue.advanceBy(10min);
    EXPECT_EQ(clock->redraws(), 13);
}
