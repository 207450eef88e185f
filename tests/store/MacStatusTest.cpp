/*
 * Pins MacStatus's default snapshot and its equality. The defaults are: the listed flags on or
 * off, an empty email, an idle guard, the control gesture, an unknown first session, and empty
 * guided and session values. Equality compares mutes in order, so the same two mutes swapped make
 * snapshots differ, and one extra seen hint does as well.
 */
#include "store/MacStatus.h"

#include <gtest/gtest.h>

using namespace std::chrono;

TEST(MacStatusTest, DefaultSnapshot)
{
    const MacStatus s;
    for (bool on : {s.axTrusted, s.hotkeyAvailable, s.notificationsPreference, s.notificationsAuthorized,
             s.blockingEnabled, s.workspaceOn, s.readWindowText, s.soundEnabled, s.hotkeyEnabled})
        EXPECT_TRUE(on);
    for (bool off : {s.signedIn, s.paused, s.stallOffer, s.overtime, s.trackOnlyInSessions, s.calendarAuthorized,
             s.keptWorkspace, s.guidedFirstSession})
        EXPECT_FALSE(off);
    EXPECT_EQ(s.email, "");
    EXPECT_EQ(s.guardState, GuardState::idle);
    EXPECT_EQ(s.summonGesture, SummonGesture::control);
    EXPECT_EQ(s.firstSession, FirstSession::Read::unknown);
    EXPECT_EQ(s.guided, FirstSession::Guided{});
    EXPECT_EQ(s.session, SessionView{});
}

TEST(MacStatusTest, SnapshotsDifferByMuteOrder)
{
    const Mute a{"app:com.tinyspeck.slackmacgap", "Slack", Mute::Reason::needed};
    const Mute b{"site:youtube.com", "youtube.com", Mute::Reason::breakTaken, WallTime(seconds(1'800'000'000))};
    MacStatus one;
    one.mutes = {a, b};
    MacStatus two = one;
    EXPECT_EQ(one, two);
    two.mutes = {b, a};
    EXPECT_NE(one, two);

    MacStatus guided = one;
    guided.guided.hintsSeen.insert(FirstSession::Hint::recap);
    EXPECT_NE(one, guided);
}
