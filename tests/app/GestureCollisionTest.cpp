/*
 * Checks that GestureCollision asks its lookup function about installed claimants only for
 * option-key gestures, strips each ".app" from the names it gets back, and keeps one gesture's
 * answer so repeat calls do not look again.
 */
#include "app/GestureCollision.h"

#include <gtest/gtest.h>

TEST(GestureCollisionTest, OnlyOptionGesturesHaveClaimantsLookedUpOnce)
{
    int lookups = 0;
    GestureCollision collision({"a.one", "b.missing", "c.two"}, [&](const std::string& id) -> std::optional<std::string> {
        ++lookups;
        if (id == "a.one") return "Alpha.app";
        if (id == "c.two") return "Be.apptide.app"; // every ".app" goes
        return std::nullopt;
    });
    // Control and right-command gestures answer empty without calling the lookup, which the zero
    // count below proves.
    for (auto gesture : {SummonGesture::control, SummonGesture::rightCommand}) EXPECT_TRUE(collision.installedClaimants(gesture).empty());
    EXPECT_EQ(lookups, 0);

    const std::vector<std::string> both{"Alpha", "Betide"};
    EXPECT_EQ(collision.installedClaimants(SummonGesture::leftOption), both);
    EXPECT_EQ(collision.installedClaimants(SummonGesture::leftOption), both);
    // Three ids give three lookups, and the second leftOption call adds none; rightOption keeps
    // its own list, so it looks all three up again.
    EXPECT_EQ(lookups, 3) << "kept for the gesture";
    EXPECT_EQ(collision.installedClaimants(SummonGesture::rightOption), both);
    EXPECT_EQ(lookups, 6);

    GestureCollision here({}, {});
    EXPECT_TRUE(here.installedClaimants(SummonGesture::option).empty()) << "nothing known on this desktop";
}
