/*
 * Checks SessionView's paused rule and its equality, which is exact and sensitive to order.
 */
#include "records/SessionView.h"

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

const WallTime kT0 = WallTime(seconds(1'700'000'000));

// Builds an active session with fixed ids, so only its state and pause list differ between cases.
SessionView::Active live(std::string state, std::vector<SessionView::PauseSpan> pauses)
{
    SessionView::Active a;
    a.sessionId = "s1";
    a.commitmentId = "c1";
    a.outcome = "your commitment";
    a.mode = "guard";
    a.state = std::move(state);
    a.pauses = std::move(pauses);
    return a;
}

} // namespace

TEST(SessionViewTest, PausedByStateOrByAnOpenPause)
{
    const SessionView::PauseSpan closed{kT0, kT0 + 60s, "coffee"};
    // A pause with no end is still open.
    const SessionView::PauseSpan open{kT0 + 120s, std::nullopt, std::nullopt};
    // A session is paused either when its state is "paused" or when its last pause is still open;
    // an "interrupted" session with no pauses is not paused.
    struct Case {
        const char* name;
        SessionView::Active session;
        bool paused;
    } cases[] = {
        {"active with an open last pause", live("active", {closed, open}), true},
        {"paused state without pauses", live("paused", {}), true},
        {"every pause resumed", live("active", {closed, closed}), false},
        {"interrupted without pauses", live("interrupted", {}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.session.isPaused(), c.paused) << c.name;
}

TEST(SessionViewTest, EqualityIsOrderedAndExact)
{
    SessionView a;
    a.upcoming = {{"c1", "One"}, {"c2", "Two"}};
    SessionView b = a;
    EXPECT_EQ(a, b);
    // The same upcoming items in another order make the views unequal.
    std::swap(b.upcoming[0], b.upcoming[1]);
    EXPECT_NE(a, b);

    SessionView withLive = a;
    withLive.active = live("active", {});
    SessionView stuckLonger = withLive;
    // stuckMs is compared exactly, so even 0.5 counts as a difference.
    stuckLonger.active->stuckMs = 0.5;
    EXPECT_NE(withLive, stuckLonger);
    EXPECT_NE(withLive, a);
}
