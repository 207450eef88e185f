/*
 * Tests how PairingFlow asks for a pairing code, counts it down, and checks whether it has been
 * redeemed, all on a virtual clock. PairingRig wires the flow to fake settings actions that only
 * record their callbacks. Each test answers those callbacks by hand and moves the TestMainQueue
 * forward to drive timers. The tests check that polls happen only on wall seconds divisible by
 * three and only while a code is live and has a link id. They also check that pairing ends polling
 * and schedules one presence reload four seconds later, and that answers arriving after the flow
 * is destroyed are ignored.
 */
#include "settings/PairingFlow.h"

#include "TestMainQueue.h"

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A wall second divisible by 3, so the poll seconds are easy to read.
constexpr auto kStart = WallTime(std::chrono::seconds(1'800'000'000));

// Returns the absolute wall time, in milliseconds since the epoch, that lies delta after kStart;
// for example, delta 299.5 s gives kStart's milliseconds plus 299 500. This is the expiry format
// PairingCode carries.
double millisAfterStart(Seconds delta)
{
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(kStart.time_since_epoch() + delta).count());
}

// Holds one flow and the fakes it calls. The fakes never answer by themselves, so each test
// decides when and how every request completes.
struct PairingRig {
    TestMainQueue queue;
    // Each generate() call appends its completion here; the tests answer the newest one with a
    // code or a failure.
    std::vector<std::function<void(std::optional<SupabaseClient::PairingCode>, bool)>> codeAsks;
    // Every redemption check the flow makes, stored as the link id it asked about plus its
    // completion, which the tests call with true or false.
    std::vector<std::pair<std::string, std::function<void(bool)>>> polls;
    // The virtual wall time of each poll, kept parallel to polls so the divisible-by-three rule
    // can be checked.
    std::vector<WallTime> pollTimes;
    int presenceLoads = 0;
    int presenceRefreshes = 0;
    int pairedCues = 0;
    std::unique_ptr<PairingFlow> flow;

    PairingRig()
    {
        queue.setWallTime(kStart);
        SettingsActions actions;
        actions.makePairingCode = [this](auto done) { codeAsks.push_back(std::move(done)); };
        actions.pairingConsumed = [this](const std::string& id, auto done) {
            polls.emplace_back(id, std::move(done));
            pollTimes.push_back(queue.clock().now());
        };
        // Answers at once with a single row, so each presence load completes synchronously and can
        // be counted straight away.
        actions.loadPresence = [this](auto done) {
            ++presenceLoads;
            done({{"mac", std::nullopt, std::nullopt}});
        };
        PairingFlow::Hooks hooks;
        hooks.refreshPresence = [this] { ++presenceRefreshes; };
        hooks.paired = [this] { ++pairedCues; };
        flow = std::make_unique<PairingFlow>(queue.clock(), queue, std::move(actions), std::move(hooks));
    }

    // Requests a code and answers that request immediately, with an expiry lifetime after the
    // current virtual time and the given link id (link-1 by default).
    void issue(std::string code, Seconds lifetime, std::optional<std::string> id = std::string("link-1"))
    {
        flow->generate();
        auto done = std::move(codeAsks.back());
        // Expiry is kStart + elapsed + lifetime. Right after start, elapsed is 0, so a 299.5 s
        // lifetime gives an expiry 299 500 ms after kStart.
        done(SupabaseClient::PairingCode{std::move(code), millisAfterStart(queue.clock().now() - kStart + lifetime), std::move(id)}, false);
    }
};

TEST(PairingFlowTest, ALiveCodeCountsDownAndIsTestedOnlyOnSecondsDivisibleByThree)
{
    PairingRig rig;
    rig.flow->start();
    rig.issue("4821937", 299.5s);
    // 299.5 s remain, and the count shows whole seconds rounded down.
    EXPECT_EQ(rig.flow->state().secondsLeft(), 299);
    EXPECT_EQ(rig.flow->state().liveCode(), "4821937");

    // Starting on a second divisible by three, nine seconds contain exactly three poll seconds: 3,
    // 6 and 9. Afterwards 290.5 s remain, which reads as 290.
    rig.queue.advanceBy(9s);
    ASSERT_EQ(rig.polls.size(), 3u);
    for (const auto& time : rig.pollTimes)
        EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count() % 3, 0);
    EXPECT_EQ(rig.polls.front().first, "link-1");
    EXPECT_EQ(rig.flow->state().secondsLeft(), 290);
}

TEST(PairingFlowTest, WithLessThanOneSecondLeftTheCodeReadsExpiredAndIsNoLongerTested)
{
    PairingRig rig;
    rig.flow->start();
    // The code expires 3.9 s after start, so at the poll second 3 only 0.9 s is left.
    rig.issue("123456", 3.9s);
    rig.queue.advanceBy(3s); // 0.9 s left, on a poll second
    EXPECT_EQ(rig.flow->state().secondsLeft(), 0);
    EXPECT_FALSE(rig.flow->state().liveCode());
    // Second 3 is a poll second, but a code with under one second left is already treated as
    // expired and is not checked.
    EXPECT_TRUE(rig.polls.empty());
}

TEST(PairingFlowTest, ACodeWithoutLinkIdCountsDownButIsNeverTested)
{
    PairingRig rig;
    rig.flow->start();
    // No link id, so there is nothing to ask the server about, even though the countdown still
    // runs.
    rig.issue("123456", 60s, std::nullopt);
    rig.queue.advanceBy(12s);
    EXPECT_TRUE(rig.polls.empty());
    EXPECT_EQ(rig.flow->state().secondsLeft(), 48);
}

TEST(PairingFlowTest, ANewCodeRequestKeepsTheOldCodeShownAndTestedUntilTheNewOneArrives)
{
    PairingRig rig;
    rig.flow->start();
    rig.issue("111111", 300s, std::string("old"));
    // A second request is now pending while the first code is still live.
    rig.flow->generate();
    EXPECT_TRUE(rig.flow->state().busy);
    rig.queue.advanceBy(3s);
    EXPECT_EQ(rig.flow->state().liveCode(), "111111");
    ASSERT_EQ(rig.polls.size(), 1u);
    EXPECT_EQ(rig.polls.back().first, "old");

    // Now is 3 s after start, so an expiry at 303 s gives the new code 300 s of life, under the
    // new link id.
    rig.codeAsks.back()(SupabaseClient::PairingCode{"222222", millisAfterStart(303s), std::string("new")}, false);
    rig.queue.advanceBy(3s);
    EXPECT_EQ(rig.flow->state().liveCode(), "222222");
    EXPECT_EQ(rig.polls.back().first, "new");
}

TEST(PairingFlowTest, APairingEndsTestingCuesAndReloadsPresenceAtOnceAndFourSecondsLater)
{
    PairingRig rig;
    rig.flow->start();
    // start() loads presence once and fires the refresh hook once, before any code exists.
    EXPECT_EQ(rig.presenceLoads, 1);
    EXPECT_EQ(rig.presenceRefreshes, 1);
    rig.issue("123456", 300s);
    rig.queue.advanceBy(3s);
    ASSERT_EQ(rig.polls.size(), 1u);

    // A false answer leaves the flow unpaired, and it polls again on the next poll second.
    rig.polls.back().second(false); // not yet
    EXPECT_FALSE(rig.flow->state().paired);
    rig.queue.advanceBy(3s);
    ASSERT_EQ(rig.polls.size(), 2u);
    // A true answer pairs at once: the link id and live code are cleared, the paired cue fires,
    // and presence is refreshed and reloaded.
    rig.polls.back().second(true);
    EXPECT_TRUE(rig.flow->state().paired);
    EXPECT_FALSE(rig.flow->state().linkId);
    EXPECT_FALSE(rig.flow->state().liveCode());
    EXPECT_EQ(rig.pairedCues, 1);
    EXPECT_EQ(rig.presenceRefreshes, 2);
    EXPECT_EQ(rig.presenceLoads, 2);

    // The extra reload is due exactly four seconds after pairing: 3.9 s is too early, and the
    // further 0.1 s reaches it.
    rig.queue.advanceBy(3.9s);
    EXPECT_EQ(rig.presenceLoads, 2);
    rig.queue.advanceBy(0.1s);
    EXPECT_EQ(rig.presenceLoads, 3);
    rig.queue.advanceBy(30s);
    EXPECT_EQ(rig.polls.size(), 2u);
    EXPECT_EQ(rig.presenceLoads, 3); // not reloaded periodically

    // A new code clears the pairing; the redeemed one shows again, untested.
    rig.flow->generate();
    EXPECT_FALSE(rig.flow->state().paired);
    EXPECT_EQ(rig.flow->state().liveCode(), "123456");
    rig.queue.advanceBy(3s);
    EXPECT_EQ(rig.polls.size(), 2u);
}

TEST(PairingFlowTest, ARefusedRequestReadsSignedOutAndOtherFailuresReadFailedKeepingTheCode)
{
    struct Case {
        const char* name;
        bool unauthorized;
        bool signedOut;
        bool failed;
    };
    // A refused request (unauthorized) should read as signed out only; any other failure should
    // read as failed only.
    for (const Case& c : {Case{"401", true, true, false}, Case{"other", false, false, true}}) {
        SCOPED_TRACE(c.name);
        PairingRig rig;
        // start() is not needed for generate() and its answers to update state.
        rig.issue("123456", 300s);
        rig.flow->generate();
        // The second request fails. Its flag chooses between signed out and failed, and the code
        // from the first answer stays in state.
        rig.codeAsks.back()(std::nullopt, c.unauthorized);
        EXPECT_FALSE(rig.flow->state().busy);
        EXPECT_EQ(rig.flow->state().signedOut, c.signedOut);
        EXPECT_EQ(rig.flow->state().failed, c.failed);
        EXPECT_EQ(rig.flow->state().code, "123456");

        rig.flow->generate(); // a new request clears the failure at once
        EXPECT_FALSE(rig.flow->state().signedOut || rig.flow->state().failed);
    }
}

TEST(PairingFlowTest, LateAnswersAndTimersDoNothingOnceTheFlowIsGone)
{
    PairingRig rig;
    rig.flow->start();
    rig.issue("123456", 300s);
    rig.flow->generate();
    rig.queue.advanceBy(3s);
    ASSERT_EQ(rig.polls.size(), 1u);
    // Destroys the flow while a code request and a poll are still pending and its timers are still
    // scheduled.
    rig.flow.reset();
    rig.codeAsks.back()(SupabaseClient::PairingCode{"999999", millisAfterStart(300s), std::string("x")}, false);
    // Calling these stored completions after the flow is gone must not cue pairing or start new
    // polls.
    rig.polls.back().second(true);
    rig.queue.advanceBy(10s);
    EXPECT_EQ(rig.pairedCues, 0);
    EXPECT_EQ(rig.polls.size(), 1u);
}

} // namespace
