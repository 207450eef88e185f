/*
 * Tests SessionMutes, the list of mutes kept for one session. They cover how adding a mute
 * replaces the ones it covers and counts overrides, how mutes expire, how the remaining time is
 * labelled, and how a URL maps to a page key. They also check that the list is stored as JSON tied
 * to one session id and restored only for that id.
 */
#include "TempFolder.h"
#include "session/SessionMutes.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace std::chrono;

namespace {

const WallTime kNow = WallTime(sys_days{year{2026} / March / 3} + hours{9});

// Builds a mute whose label equals its subject. By default it is a "needed" mute for the whole
// subject that never ends.
Mute mute(const std::string& subject, Mute::Reason reason = Mute::Reason::needed, std::optional<std::string> pageKey = std::nullopt,
    std::optional<WallTime> until = std::nullopt)
{
    return Mute{subject, subject, reason, until, std::move(pageKey)};
}

} // namespace

// A whole-subject mute removes every page mute of that subject.
TEST(SessionMutesTest, AddingReplacesWhatTheNewMuteCovers)
{
    SessionMutes mutes;
    mutes.add(mute("youtube.com", Mute::Reason::needed, "v:a"));
    mutes.add(mute("youtube.com", Mute::Reason::needed, "v:b"));
    mutes.add(mute("news.example"));
    // Two mutes are left after this: news.example, then the whole-site mute.
    mutes.add(mute("youtube.com")); // the whole site: both pages go
    ASSERT_EQ(mutes.mutes.size(), 2u);
    EXPECT_EQ(mutes.mutes.back(), mute("youtube.com"));

    // A page mute added later is not absorbed by a whole-subject mute, so the count goes from 2 to
    // 3.
    mutes.add(mute("youtube.com", Mute::Reason::breakTaken, "v:abc")); // a page beside the whole site
    EXPECT_EQ(mutes.mutes.size(), 3u);

    // Every override add is counted, even one that replaces an identical mute, so two adds give 2.
    mutes.add(mute("news.example", Mute::Reason::override));
    mutes.add(mute("news.example", Mute::Reason::override));
    EXPECT_EQ(mutes.overridesUsed, 2);
    EXPECT_EQ(std::count_if(mutes.mutes.begin(), mutes.mutes.end(), [](const Mute& m) { return m.subject == "news.example"; }), 1);
    EXPECT_EQ(mutes.mutes.back().subject, "news.example"); // a replaced mute moves to the end
}

// A mute ending exactly at now is no longer live, and one without an end never expires.
TEST(SessionMutesTest, AMuteEndsAtItsTime)
{
    SessionMutes mutes;
    mutes.add(mute("a", Mute::Reason::override, std::nullopt, kNow));
    mutes.add(mute("b", Mute::Reason::breakTaken, std::nullopt, kNow + seconds{1}));
    mutes.add(mute("c"));
    EXPECT_EQ(mutes.live(kNow).size(), 2u);
    EXPECT_TRUE(mutes.dropExpired(kNow));
    // dropExpired reports whether it removed anything, so with nothing left to drop the second
    // call is false.
    EXPECT_FALSE(mutes.dropExpired(kNow));
    EXPECT_EQ(mutes.mutes.front().subject, "b");
}

// The remaining time rounds up to whole minutes, with a floor of one minute. For example, 601 s
// shows "11m left", and an end already past still shows "1m left".
TEST(SessionMutesTest, RemainingLabel)
{
    struct Case {
        std::optional<double> secondsLeft;
        std::optional<std::string> label;
    };
    for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{-30, "1m left"}, Case{0, "1m left"}, Case{30, "1m left"}, Case{600, "10m left"},
             Case{601, "11m left"}}) {
        std::optional<WallTime> until;
        if (c.secondsLeft) until = kNow + duration_cast<system_clock::duration>(duration<double>(*c.secondsLeft));
        EXPECT_EQ(mute("a", Mute::Reason::override, std::nullopt, until).remainingLabel(kNow), c.label);
    }
}

// Video pages map to "v:" plus their id, and searches map to "q:" plus the query, lowercased with
// its spaces collapsed. Other pages map to their path without repeated or trailing slashes, and
// input without an http URL gives no key.
TEST(SessionMutesTest, PageKeys)
{
    struct Case {
        const char* url;
        std::optional<std::string> key;
    };
    for (const Case& c : {
             Case{"https://WWW.YouTube.com/watch?v=abc&t=5", "v:abc"},
             Case{"https://youtu.be/abc", "v:abc"},
             Case{"https://m.youtube.com/shorts/xyz", "v:xyz"},
             Case{"https://www.youtube.com/live/l1/extra", "v:l1"},
             Case{"https://www.youtube.com/watch?v=", "/watch"},
             Case{"https://www.youtube.com/results?search_query=%20Deep+%20and%20%20Work%20", "q:deep and work"},
             Case{"https://example.com/a//b/", "/a/b"},
             Case{"https://example.com", "/"},
             Case{"https://notyoutube.com/shorts/xyz", "/shorts/xyz"},
             Case{"not a url", std::nullopt},
             Case{"file:///tmp/x", std::nullopt},
         }) {
        EXPECT_EQ(Mute::pageKeyFor(c.url), c.key) << c.url;
    }
}

// Absent end and page key are left out of the stored JSON.
TEST(SessionMutesTest, TheStoredFormBelongsToOneSession)
{
    TempFolder folder;
    const auto file = folder.path() / SessionMutes::kFileName;
    SessionMutes mutes;
    mutes.add(mute("a", Mute::Reason::breakTaken, "/x", kNow + minutes{15}));
    mutes.add(mute("b", Mute::Reason::override));
    // Only "b" is an override, so the stored count is 1.
    mutes.store(file, "s1", kNow);

    const auto stored = nlohmann::json::parse(std::ifstream(file));
    EXPECT_EQ(stored["sessionId"], "s1");
    EXPECT_EQ(stored["overridesUsed"], 1);
    EXPECT_EQ(stored["mutes"][0]["reason"], "break");
    EXPECT_DOUBLE_EQ(stored["mutes"][0]["until"].get<double>(), 794221200.0 + 900); // seconds since 2001
    EXPECT_FALSE(stored["mutes"][1].contains("until"));
    EXPECT_FALSE(stored["mutes"][1].contains("pageKey"));

    auto restored = SessionMutes::restore(file, "s1");
    EXPECT_EQ(restored.mutes, mutes.mutes);
    EXPECT_EQ(restored.overridesUsed, 1);
    EXPECT_TRUE(SessionMutes::restore(file, "s2").mutes.empty()); // another session's file
    EXPECT_EQ(SessionMutes::restore(file, "s2").overridesUsed, 0);

    // An empty session id makes store a no-op, so the earlier file survives.
    SessionMutes{}.store(file, "", kNow); // no key: nothing written
    EXPECT_EQ(SessionMutes::restore(file, "s1").mutes.size(), 2u);

    std::ofstream(file) << R"({"sessionId":"s1","mutes":[{"subject":"a","label":"a","reason":"snooze"}],"overridesUsed":0})";
    // One unknown reason empties the whole restore, not just that entry.
    EXPECT_TRUE(SessionMutes::restore(file, "s1").mutes.empty()); // an unknown reason spoils the file
}
