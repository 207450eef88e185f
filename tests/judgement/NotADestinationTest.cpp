/*
 * Tests for the NotADestination timeline and helpers. `note` keeps each subject's marks
 * alternating between true and false and never going back in time, and stops taking notes once
 * `closedAt` is set. `intervals` turns those marks into spans clipped to a window and to the
 * close. `remainder` subtracts spans from a window. `secondsSinceDeliberateInput` takes the
 * smaller of two sources of elapsed time, and `kind` and `rawValue` convert between kinds and
 * their exact names.
 */
#include "judgement/NotADestination.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using NotADestination::Interval;
using NotADestination::Timeline;
using Mark = Timeline::Mark;

TEST(NotADestinationTest, NoteKeepsMarksAlternatingAndOrdered)
{
    Timeline timeline;
    timeline.note("com.example.launcher", false, 100); // never between: no marks
    EXPECT_TRUE(timeline.marks.empty());
    // An empty subject is ignored even when its flag is true.
    timeline.note("", true, 100);
    EXPECT_TRUE(timeline.marks.empty());

    timeline.note("com.example.launcher", true, 1000);
    timeline.note("com.example.launcher", true, 1500); // the same flag again adds nothing
    timeline.note("com.example.launcher", false, 900); // earlier than the last mark: placed at it
    timeline.note("com.example.launcher", true, 3000);
    // 1500 repeats true and is dropped, and 900 is moved up to 1000, so the marks alternate and
    // never decrease.
    EXPECT_EQ(timeline.marks["com.example.launcher"], (std::vector<Mark>{{1000, true}, {1000, false}, {3000, true}}));

    // After the close, notes at 6000 change nothing: the existing subject gains no mark and a new
    // subject is not added.
    timeline.closedAt = 5000;
    timeline.note("com.example.launcher", false, 6000);
    timeline.note("site:news.example", true, 6000);
    EXPECT_EQ(timeline.marks.size(), 1u);
    EXPECT_EQ(timeline.marks["com.example.launcher"].size(), 3u);
}

TEST(NotADestinationTest, IntervalsClipToTheWindowAndTheClose)
{
    Timeline timeline;
    timeline.note("a", true, 1000);
    timeline.note("a", false, 2000);
    timeline.note("a", true, 4000); // open to the end

    // The last mark is open, so its span runs to the window end of 10000.
    EXPECT_EQ(timeline.intervals("a", 0, 10000), (std::vector<Interval>{{1000, 2000}, {4000, 10000}}));
    // Both spans are cut to the window: 1000..2000 becomes 1500..2000 and the open span stops at
    // 4500.
    EXPECT_EQ(timeline.intervals("a", 1500, 4500), (std::vector<Interval>{{1500, 2000}, {4000, 4500}}));
    EXPECT_TRUE(timeline.intervals("a", 0, 900).empty()); // the window ends before the first mark
    // A zero-length window yields nothing, as does a subject with no marks.
    EXPECT_TRUE(timeline.intervals("a", 5000, 5000).empty());
    EXPECT_TRUE(timeline.intervals("b", 0, 10000).empty());

    timeline.closedAt = 6000;
    // The close caps the open span at 6000 instead of the window end, and a window wholly after
    // the close is empty.
    EXPECT_EQ(timeline.intervals("a", 0, 10000), (std::vector<Interval>{{1000, 2000}, {4000, 6000}}));
    EXPECT_TRUE(timeline.intervals("a", 7000, 9000).empty());
}

TEST(NotADestinationTest, RemainderOfAWindow)
{
    // With nothing to subtract, the whole window is left; a span covering both ends leaves
    // nothing.
    EXPECT_EQ(Timeline::remainder(0, 100, {}), (std::vector<Interval>{{0, 100}}));
    EXPECT_TRUE(Timeline::remainder(0, 100, {{-10, 200}}).empty());
    // Overlapping spans 10..30 and 20..40 together cover 10..40, leaving 0..10, 40..60 and
    // 70..100; spans reaching past the window are clipped to it.
    EXPECT_EQ(Timeline::remainder(0, 100, {{10, 30}, {20, 40}, {60, 70}}), (std::vector<Interval>{{0, 10}, {40, 60}, {70, 100}}));
    EXPECT_EQ(Timeline::remainder(0, 100, {{0, 10}, {90, 150}}), (std::vector<Interval>{{10, 90}}));
    EXPECT_EQ(Timeline::remainder(0, 100, {{50, 60}, {150, 160}}), (std::vector<Interval>{{0, 50}, {60, 100}}));
}

TEST(NotADestinationTest, SecondsSinceDeliberateInput)
{
    const WallTime now = std::chrono::system_clock::from_time_t(1'700'000'000);
    const double infinity = std::numeric_limits<double>::infinity();
    using std::chrono::seconds;
    // The result is the smaller of the first value and the seconds since the witness time, here
    // min(40, 10) = 10 and min(5, 10) = 5.
    EXPECT_DOUBLE_EQ(NotADestination::secondsSinceDeliberateInput(40, now - seconds(10), now), 10);
    EXPECT_DOUBLE_EQ(NotADestination::secondsSinceDeliberateInput(5, now - seconds(10), now), 5);
    EXPECT_DOUBLE_EQ(NotADestination::secondsSinceDeliberateInput(40, std::nullopt, now), 40); // the witness saw nothing
    // A witness time in the future gives zero rather than a negative value.
    EXPECT_DOUBLE_EQ(NotADestination::secondsSinceDeliberateInput(40, now + seconds(5), now), 0); // a witness time ahead
    EXPECT_DOUBLE_EQ(NotADestination::secondsSinceDeliberateInput(infinity, now - seconds(7), now), 7);
    // An infinite or negative first value gives way to the witness's 7 seconds; with neither
    // source usable the result is infinite.
    EXPECT_DOUBLE_EQ(NotADestination::secondsSinceDeliberateInput(-1, now - seconds(7), now), 7);
    EXPECT_TRUE(std::isinf(NotADestination::secondsSinceDeliberateInput(infinity, std::nullopt, now)));
}

TEST(NotADestinationTest, KindRawValues)
{
    EXPECT_EQ(NotADestination::kind("selfActivated"), NotADestination::Kind::selfActivated);
    EXPECT_EQ(NotADestination::rawValue(NotADestination::Kind::accessory), "accessory");
    // Names must match exactly, so a differently spelled name gives no kind.
    EXPECT_EQ(NotADestination::kind("self_activated"), std::nullopt);
}
