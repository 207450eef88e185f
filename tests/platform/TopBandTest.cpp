/*
 * Tests finding the band along a screen's top from panel struts. A strut counts for a screen only
 * if its horizontal span covers the screen's centre line. Its height is measured from the
 * desktop's top, so it must reach below the screen's y. The band takes the tallest such strut, or
 * 24 points with no panel. honoured keeps struts the work area confirms and drops a full-width
 * strut the window manager ignores.
 */
#include "platform/TopBand.h"

#include <gtest/gtest.h>

TEST(TopBandTest, BandOfAScreen)
{
    const ScreenRect left{0, 0, 640, 800};
    const ScreenRect right{640, 0, 640, 800};
    const ScreenRect lower{1280, 200, 640, 800};
    struct Case {
        const char* name;
        ScreenRect screen;
        std::vector<TopStrut> struts;
        TopBand expected;
    };
    for (const Case& c : {
             Case{"no panel: the top 24 points, edge to edge", left, {}, {0, 24, 0, 640, false}},
             Case{"a panel across the screen", left, {{30, 0, 1279}}, {0, 30, 0, 640, true}},
             Case{"a panel's own ends", left, {{30, 100, 539}}, {0, 30, 100, 540, true}},
             Case{"a panel off the centre line does not count", left, {{30, 0, 200}}, {0, 24, 0, 640, false}},
             Case{"a panel over the other monitor", right, {{30, 0, 639}}, {0, 24, 640, 1280, false}},
             Case{"the tallest of two", left, {{27, 0, 1279}, {32, 0, 639}}, {0, 32, 0, 640, true}},
             Case{"a screen lower down: the strut must reach into it", lower, {{30, 1280, 1919}}, {200, 24, 1280, 1920, false}},
             Case{"a screen lower down with its own panel", lower, {{228, 1280, 1919}}, {200, 28, 1280, 1920, true}},
         }) {
        EXPECT_EQ(TopBands::of(c.screen, c.struts), c.expected) << c.name;
    }
}

TEST(TopBandTest, OnlyHonouredStrutsCount)
{
    const std::vector<TopStrut> whole{{30, 0, 1279}};
    EXPECT_EQ(TopBands::honoured(whole, std::nullopt, 1280), whole) << "no work area to check against";
    EXPECT_EQ(TopBands::honoured(whole, ScreenRect{0, 30, 1280, 770}, 1280), whole);
    EXPECT_TRUE(TopBands::honoured(whole, ScreenRect{0, 0, 1280, 800}, 1280).empty()) << "the window manager ignores it";
    const std::vector<TopStrut> partial{{30, 0, 639}};
    EXPECT_EQ(TopBands::honoured(partial, ScreenRect{0, 0, 1280, 800}, 1280), partial) << "one monitor's panel";
    // A strut of zero height, or one whose start lies past its end, is dropped even with no work
    // area to check against.
    EXPECT_TRUE(TopBands::honoured({{0, 0, 1279}, {30, 700, 600}}, std::nullopt, 1280).empty());
}
