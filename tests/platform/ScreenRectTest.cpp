#include "platform/ScreenInfo.h"

#include "FakeScreenInfo.h"

#include <gtest/gtest.h>

// A primary screen that does not start at the desktop's origin, so a
// conversion that forgets its y, or uses its bottom pixel row, is caught.
TEST(ScreenRectTest, FlipsAgainstThePrimaryScreensBottomEdge)
{
    const ScreenRect primary{0, 100, 1920, 1080}; // bottom edge at y = 1180
    struct Row {
        ScreenRect yDown;
        ScreenRect yUp;
    } rows[] = {
        {{0, 100, 1920, 1080}, {0, 0, 1920, 1080}},     // the primary screen itself
        {{10, 100, 320, 160}, {10, 920, 320, 160}},     // a card at its top
        {{1920, 0, 1280, 1024}, {1920, 156, 1280, 1024}}, // a taller screen to its right
        {{0, 1180, 800, 600}, {0, -600, 800, 600}},     // a screen below it
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.yDown.flipped(primary), row.yUp);
        EXPECT_EQ(row.yUp.flipped(primary), row.yDown);
    }
    EXPECT_EQ((ScreenPoint{5, 100}.flipped(primary)), (ScreenPoint{5, 1080}));
}

TEST(ScreenRectTest, PointerScreenFallsBackToThePrimary)
{
    FakeScreenInfo info;
    info.list.push_back({"right", {1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 0, std::nullopt});
    info.at = {2000, 500};
    EXPECT_EQ(info.pointerScreen()->name, "right");
    info.at = {-50, 500};
    EXPECT_EQ(info.pointerScreen()->name, "primary");
    info.list.clear();
    EXPECT_FALSE(info.pointerScreen().has_value());
}
