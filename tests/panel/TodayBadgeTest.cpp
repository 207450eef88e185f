/*
 * Checks TodayBadge's ink choice and how it reads a paused session. While live, over ink wins
 * whatever the selection, and live ink is used otherwise. When not live, a today badge gets text2
 * and a non-today over badge gets text3.
 */
#include "panel/TodayBadge.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Palette::Color;

TEST(TodayBadgeTest, InkByLiveOverAndSelection)
{
    struct Row {
        bool live;
        bool over;
        bool today;
        Color ink;
    };
    for (const auto& row : std::vector<Row>{{true, true, false, Color::overInk}, {true, true, true, Color::overInk}, {true, false, false, Color::live},
             {false, false, true, Color::text2}, {false, true, false, Color::text3}}) {
        EXPECT_EQ(TodayBadge::ink(row.live, row.over, row.today), row.ink);
    }
}

TEST(TodayBadgeTest, APausedSessionWithoutAClockShowsEmptyText)
{
    MacStatus status;
    status.signedIn = true;
    SessionView::Active paused;
    paused.state = "paused"; // never started: no clock
    status.session.active = paused;
    // A paused session without a start time gives a still badge with empty text, yet it still
    // counts as live and not over.
    const auto badge = TodayBadge::at(status, WallTime{} + 1h);
    EXPECT_EQ(badge.kind, TodayBadge::Kind::still);
    EXPECT_EQ(badge.text, "");
    EXPECT_TRUE(badge.live);
    EXPECT_FALSE(badge.over);
}
