/*
 * Checks Sfx against a fake sound player and a loader lambda, with release timers on a virtual
 * queue. Each cue has a resource name and a keep time. A player is held for that keep time and
 * then released. Loaded bytes stay in memory. Stings keep 2.5 s apart, while plain cues overlap
 * freely.
 */
#include "coach_panel/Sfx.h"

#include "FakeSoundPlayer.h"
#include "TestMainQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

using namespace std::chrono_literals;
using ::testing::ElementsAre;

namespace {

class SfxTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeSoundPlayer player;
    std::set<std::string> missing;
    std::vector<std::string> reads;
    // Records every read. Names in missing fail, and any other name yields "RIFF" followed by the
    // name.
    Sfx sfx{queue, player, [this](const std::string& name) -> std::optional<std::string> {
                reads.push_back(name);
                if (missing.contains(name)) return std::nullopt;
                return "RIFF" + name;
            }};
};

TEST_F(SfxTest, EveryCueHasItsResourceNameAndKeepTime)
{
    std::set<std::string> names;
    for (const auto cue : Sfx::allCues()) {
        names.insert(std::string(Sfx::name(cue)));
        EXPECT_EQ(Sfx::cueNamed(Sfx::name(cue)), cue);
    }
    // Equal sizes mean no two cues share a name, and cueNamed maps each name back to its own cue.
    EXPECT_EQ(names.size(), Sfx::kCueCount);
    EXPECT_EQ(Sfx::name(Sfx::Cue::micOpen), "mic-open");
    EXPECT_EQ(Sfx::name(Sfx::Cue::keySpace), "key-space");
    EXPECT_EQ(Sfx::name(Sfx::Cue::stingDay7), "sting-day7");
    EXPECT_EQ(Sfx::cueNamed("no-such-cue"), std::nullopt);
    EXPECT_EQ(Sfx::keepTime(Sfx::Cue::tap), 3s);
    EXPECT_EQ(Sfx::keepTime(Sfx::Cue::welcome), 5s);
    EXPECT_EQ(Sfx::keepTime(Sfx::Cue::key3), 0.5s);
    EXPECT_EQ(Sfx::keepTime(Sfx::Cue::stingComplete), 4s);
}

// Switching off after the tap stops the chip from playing or loading, yet the tap's player stays
// alive.
TEST_F(SfxTest, SwitchedOffPlaysAndLoadsNothingButLetsAPlayingSoundFinish)
{
    sfx.play(Sfx::Cue::tap);
    sfx.enabled = false;
    sfx.play(Sfx::Cue::chip);
    EXPECT_THAT(player.names(), ElementsAre("tap"));
    EXPECT_THAT(reads, ElementsAre("tap"));
    EXPECT_TRUE(player.started[0].alive());
}

// The second sting at 1 s is dropped for good, since only three names play in the end. The third
// plays at 2.6 s, just past the 2.5 s guard. The first sting is held until its 4 s keep time, so
// it dies between 2.6 s and 4.1 s.
TEST_F(SfxTest, StingsGuardEachOtherForTwoAndAHalfSecondsOnly)
{
    sfx.play(Sfx::Cue::stingFirstRun);
    queue.advanceBy(1s);
    sfx.play(Sfx::Cue::stingComplete); // skipped, not queued
    sfx.play(Sfx::Cue::tap);           // a sting never blocks a plain cue
    queue.advanceBy(1.6s);
    sfx.play(Sfx::Cue::stingDay7); // 2.6 s after the first
    EXPECT_THAT(player.names(), ElementsAre("sting-firstrun", "tap", "sting-day7"));
    EXPECT_TRUE(player.started[0].alive()) << "the first sting is still held (4 s)";
    queue.advanceBy(1.5s);
    EXPECT_FALSE(player.started[0].alive());
    queue.advanceBy(10s);
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(SfxTest, PlainCuesOverlapAndAPlainCueNeverBlocksASting)
{
    sfx.play(Sfx::Cue::tap);
    sfx.play(Sfx::Cue::tap);
    sfx.play(Sfx::Cue::stingComplete);
    EXPECT_THAT(player.names(), ElementsAre("tap", "tap", "sting-complete"));
    EXPECT_EQ(sfx.holding(), 3u);
    // Two taps but one read, because a loaded cue plays again from memory.
    EXPECT_THAT(reads, ElementsAre("tap", "sting-complete")) << "each file read once";
}

TEST_F(SfxTest, PlayersAreReleasedAfterTheirCuesKeepTime)
{
    struct Case {
        Sfx::Cue cue;
        Seconds keep;
    };
    // Each cue's player is still alive 10 ms before its keep time and gone at it.
    for (const auto& c : {Case{Sfx::Cue::key1, 0.5s}, Case{Sfx::Cue::welcome, 5s}, Case{Sfx::Cue::coin, 3s}, Case{Sfx::Cue::stingDay7, 4s}}) {
        SCOPED_TRACE(std::string(Sfx::name(c.cue)));
        player.started.clear();
        sfx.play(c.cue);
        ASSERT_EQ(player.started.size(), 1u);
        queue.advanceBy(c.keep - 0.01s);
        EXPECT_TRUE(player.started[0].alive());
        queue.advanceBy(0.01s);
        EXPECT_FALSE(player.started[0].alive());
        EXPECT_EQ(sfx.holding(), 0u);
        // Moving past the guard stops one case's sting from silencing the next.
        queue.advanceBy(3s); // past the sting guard
    }
}

// A failed read is not remembered, so the next play reads again. Once loaded, the bytes are reused
// and no third read happens.
TEST_F(SfxTest, AMissingFileIsTriedAgainAndALoadedOneKeepsPlayingFromMemory)
{
    missing.insert("grow");
    sfx.play(Sfx::Cue::grow);
    EXPECT_TRUE(player.started.empty());
    missing.clear();
    sfx.play(Sfx::Cue::grow);
    EXPECT_THAT(player.names(), ElementsAre("grow"));

    missing.insert("grow"); // the file goes away after it was read
    sfx.play(Sfx::Cue::grow);
    EXPECT_THAT(player.names(), ElementsAre("grow", "grow"));
    EXPECT_THAT(reads, ElementsAre("grow", "grow"));
}

TEST_F(SfxTest, ARefusedSoundIsSilentAndDoesNotTakeTheStingGuard)
{
    // The refused sting starts no guard, so the second plays at once.
    player.refuse = true;
    sfx.play(Sfx::Cue::stingComplete);
    player.refuse = false;
    sfx.play(Sfx::Cue::stingFirstRun);
    EXPECT_THAT(player.names(), ElementsAre("sting-firstrun"));
}

TEST_F(SfxTest, OncePerProcessCuesAndRawNames)
{
    // Each once-call plays only the first time. Raw names map through cueNamed, and an unknown one
    // plays nothing.
    sfx.playGrowOnce();
    sfx.playGrowOnce();
    sfx.playWelcomeOnce();
    sfx.playWelcomeOnce();
    sfx.play(std::string_view("mic-open"));
    sfx.play(std::string_view("not-a-cue"));
    EXPECT_THAT(player.names(), ElementsAre("grow", "welcome", "mic-open"));

    // A new Sfx plays grow again, so the once rule is kept per Sfx object.
    Sfx relaunched{queue, player, [](const std::string&) { return std::optional<std::string>("RIFF"); }};
    relaunched.playGrowOnce();
    EXPECT_EQ(player.names().back(), "grow");
}

} // namespace
