/*
 * Checks how PermissionWalk reads a PermissionState over a table of states: which ask comes next,
 * how many asks are on, which art shows, and each ask's pill. Read by position, the table's states
 * give the apps flag, the browser grant, the calendar flag and the list of asks put off. An ask
 * that is on counts as done even when it is also put off. An ask that is put off and not on is
 * skipped and never becomes current. A second test round-trips each ask through its raw string.
 */
#include "onboarding/flow/PermissionWalk.h"

#include <gtest/gtest.h>

namespace {

using Pill = PermissionWalk::Pill;
using Art = PermissionWalk::Art;
// Short names for the asks, so the put-off lists in the table stay readable.
constexpr auto kApps = PermissionAsk::apps, kBrowser = PermissionAsk::browser, kCalendar = PermissionAsk::calendar;

BrowserGrant grantOf(BrowserGrant::Kind kind) { return BrowserGrant::of(kind); }

// Worked row "apps on and put off": apps is on, so it counts as done despite the put-off list;
// browser becomes current; the count is 1. Across the cases, 0 on shows driftMuted, 1 shows
// phoneDownOlive, and 2 or 3 show focusOlive.
TEST(PermissionWalkTest, WalksAppsBrowserCalendarSkippingWhatIsOnOrPutOff)
{
    struct Case {
        const char* name;
        PermissionState state;
        std::optional<PermissionAsk> current;
        std::array<Pill, 3> pills;
        int on;
        Art art;
    };
    const auto denied = grantOf(BrowserGrant::Kind::denied);
    const auto granted = BrowserGrant::granted("your browser");
    const std::vector<Case> cases = {
        {"nothing on", {}, kApps, {Pill::now, Pill::waiting, Pill::waiting}, 0, Art::driftMuted},
        {"apps on, browser denied", {true, denied, false, {}}, kBrowser, {Pill::done, Pill::now, Pill::waiting}, 1, Art::phoneDownOlive},
        {"apps put off", {false, {}, false, {kApps}}, kBrowser, {Pill::skipped, Pill::now, Pill::waiting}, 0, Art::driftMuted},
        {"all put off", {false, {}, false, {kApps, kBrowser, kCalendar}}, std::nullopt, {Pill::skipped, Pill::skipped, Pill::skipped}, 0,
            Art::driftMuted},
        {"apps on and put off", {true, {}, false, {kApps}}, kBrowser, {Pill::done, Pill::now, Pill::waiting}, 1, Art::phoneDownOlive},
        {"a granted browser with no host counts", {true, granted, false, {}}, kCalendar, {Pill::done, Pill::done, Pill::now}, 2,
            Art::focusOlive},
        {"an askable browser is off and current", {true, grantOf(BrowserGrant::Kind::askable), true, {}}, kBrowser,
            {Pill::done, Pill::now, Pill::done}, 2, Art::focusOlive},
        {"all on", {true, granted, true, {}}, std::nullopt, {Pill::done, Pill::done, Pill::done}, 3, Art::focusOlive},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PermissionWalk::current(c.state), c.current) << c.name;
        EXPECT_EQ(PermissionWalk::onCount(c.state), c.on) << c.name;
        EXPECT_EQ(PermissionWalk::art(c.state), c.art) << c.name;
        // Pills are compared by index against PermissionAsks::all, so each case's pill array
        // follows that array's order.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(PermissionWalk::pill(PermissionAsks::all[i], c.state), c.pills[i]) << c.name << " pill " << i;
    }
}

TEST(PermissionWalkTest, RawValuesRoundTrip)
{
    for (const auto ask : PermissionAsks::all) EXPECT_EQ(PermissionAsks::fromRawValue(PermissionAsks::rawValue(ask)), ask);
    // An unknown raw string gives no ask instead of a default one.
    EXPECT_EQ(PermissionAsks::fromRawValue("camera"), std::nullopt);
}

} // namespace
