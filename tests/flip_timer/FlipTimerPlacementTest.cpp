/*
 * Checks how FlipTimerPlacements reads and writes the clock's placement through a fake defaults
 * store. When the string under kKey is a known placement, it decides. Otherwise only a real
 * Boolean under kOlderKey decides: false gives menuBar and true gives notch. Anything else, or
 * nothing at all, gives notch. set must write both keys so that either reading agrees.
 */
#include "flip_timer/FlipTimerPlacement.h"

#include "FakeUserDefaults.h"

#include <gtest/gtest.h>

using Place = FlipTimerPlacement;
namespace Placements = FlipTimerPlacements;

TEST(FlipTimerPlacementTest, CurrentFromTheTwoKeys)
{
    // A nullopt key stays unset in the store, so the cases cover each key alone, both keys, and
    // neither.
    struct Case {
        const char* name;
        std::optional<DefaultsValue> placement;
        std::optional<DefaultsValue> older;
        Place expected;
    };
    for (const Case& c : {
             Case{"nothing stored", std::nullopt, std::nullopt, Place::notch},
             Case{"older false", std::nullopt, DefaultsValue(false), Place::menuBar},
             Case{"older true", std::nullopt, DefaultsValue(true), Place::notch},
             Case{"an unknown string falls back to the older key", DefaultsValue(std::string("dock")), DefaultsValue(false), Place::menuBar},
             Case{"the string wins", DefaultsValue(std::string("off")), DefaultsValue(true), Place::off},
             Case{"menu bar", DefaultsValue(std::string("menuBar")), std::nullopt, Place::menuBar},
             Case{"older 0 is no Boolean", std::nullopt, DefaultsValue(std::int64_t{0}), Place::notch},
             Case{"older text \"false\" is no Boolean", std::nullopt, DefaultsValue(std::string("false")), Place::notch},
             Case{"older text \"true\" is no Boolean", std::nullopt, DefaultsValue(std::string("true")), Place::notch},
         }) {
        // A fresh store for each case keeps one case's keys from reaching the next.
        FakeUserDefaults defaults;
        // std::visit unwraps the variant, so set receives the concrete type held (bool, int64 or
        // string). The "no Boolean" cases depend on the type being kept.
        if (c.placement) std::visit([&](const auto& v) { defaults.set(Placements::kKey, v); }, *c.placement);
        if (c.older) std::visit([&](const auto& v) { defaults.set(Placements::kOlderKey, v); }, *c.older);
        EXPECT_EQ(Placements::current(defaults), c.expected) << c.name;
    }
}

TEST(FlipTimerPlacementTest, SetKeepsBothKeysInStep)
{
    // Each tuple holds a placement, the string stored for it, and the older Boolean. Only notch
    // maps to true.
    for (const auto& [placement, raw, older] : {std::tuple{Place::off, "off", false}, std::tuple{Place::menuBar, "menuBar", false},
                                                std::tuple{Place::notch, "notch", true}}) {
        FakeUserDefaults defaults;
        Placements::set(placement, defaults);
        EXPECT_EQ(defaults.object(Placements::kKey), DefaultsValue(std::string(raw)));
        EXPECT_EQ(defaults.object(Placements::kOlderKey), DefaultsValue(older));
        // The round trip through current must give back the placement that was set.
        EXPECT_EQ(Placements::current(defaults), placement);
    }
}
