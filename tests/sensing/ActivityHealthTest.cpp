/*
 * Tests health checks over accessibility and input. checkAXHealth compares window trust and the
 * accessibility bus with the previous check. A change of trust records a permission event while
 * signed in, losing either posts one ax-degraded notice, and each change refreshes the icon.
 * noteCounterHealth reports a stale idle counter at most once per instance: a counter of 400 s
 * with a key press witnessed 10 s ago reports, while 299 s, a 60 s witness, no witness, an
 * infinite counter or NaN does not. TrackingScope::decide starts tracking only for a signed-in
 * user who is not paused, and only while a session is live if they chose sessions only.
 */
#include "FakeAccessibilityReader.h"
#include "FakeAccessibilityTrust.h"
#include "FakeInputActivity.h"
#include "TestMainQueue.h"
#include "sensing/ActivityHealth.h"
#include "sensing/TrackingScope.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

class ActivityHealthTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeAccessibilityTrust trust;
    FakeAccessibilityReader reader;
    FakeInputActivity input;
    std::shared_ptr<InputWitness> witness = std::make_shared<InputWitness>(queue.clock());
    InputClocks clocks{queue.clock(), input, *witness};
    bool signedIn = true;
    bool deliverable = true;
    std::vector<std::string> log;
    // The callbacks, in order, answer whether the user is signed in, record an event, answer
    // whether notices can be delivered, post a notice and refresh the icon; each records what it
    // was asked in the log.
    ActivityHealth health{trust, clocks, queue.clock(), queue,
                          {[this] { return signedIn; },
                           [this](const std::string& name, const nlohmann::json& props) { log.push_back(name + " " + props.dump()); },
                           [this] { return deliverable; },
                           [this](const std::string& id, const std::string&, const std::string&) { log.push_back("notify " + id); },
                           [this] { log.push_back("icon"); }},
                          true, &reader};

    // The bus is asked off the main thread; its answer is judged there.
    void check()
    {
        health.checkAXHealth();
        queue.runUntilIdle();
    }
};

TEST_F(ActivityHealthTest, OnlyAChangeOfTrustReportsAndOnlyALossNotifies)
{
    check();
    EXPECT_TRUE(log.empty());
    trust.trusted = false;
    check();
    // A second check with trust still lost adds nothing, because only a change is reported.
    check();
    EXPECT_EQ(log, (std::vector<std::string>{R"(mac_permission {"granted":false,"which":"accessibility"})", "notify ax-degraded", "icon"}));
    log.clear();
    trust.trusted = true;
    signedIn = false;
    check();
    EXPECT_EQ(log, std::vector<std::string>{"icon"}); // nothing recorded while signed out
}

TEST_F(ActivityHealthTest, LosingTheAccessibilityBusNotifiesToo)
{
    reader.enabled = false;
    check();
    EXPECT_EQ(log, (std::vector<std::string>{"notify ax-degraded", "icon"})); // window trust unchanged: no permission event
    log.clear();
    reader.enabled = true;
    check();
    EXPECT_EQ(log, std::vector<std::string>{"icon"});
    log.clear();
    reader.enabled = false;
    trust.trusted = false;
    check(); // both at once: one notice
    EXPECT_EQ(log, (std::vector<std::string>{R"(mac_permission {"granted":false,"which":"accessibility"})", "notify ax-degraded", "icon"}));
}

TEST_F(ActivityHealthTest, AStaleCounterIsReportedOncePerRun)
{
    const double inf = FakeInputActivity::kNever;
    struct Case {
        const char* name;
        double counter;
        std::optional<double> witnessedAgo;
        bool reports;
    } cases[] = {
        {"counter 400 s, witness 10 s", 400, 10, true},
        {"counter under 300 s", 299, 10, false},
        {"witness 60 s", 400, 60, false},
        {"nothing witnessed", 400, std::nullopt, false},
        {"infinite counter", inf, 10, false},
        {"counter not a number", std::numeric_limits<double>::quiet_NaN(), 10, false},
    };
    for (const auto& c : cases) {
        // Each case gets its own witness and health, so a report made by one case does not count
        // as the once-per-run report of the next.
        auto fresh = std::make_shared<InputWitness>(queue.clock());
        // Records a key press that many seconds before now; without a value the witness has seen
        // nothing.
        if (c.witnessedAgo) fresh->record(InputKind::keyDown, queue.now() - std::chrono::duration_cast<WallTime::duration>(Seconds(*c.witnessedAgo)));
        InputClocks caseClocks(queue.clock(), input, *fresh);
        std::vector<std::string> reported;
        ActivityHealth caseHealth(trust, caseClocks, queue.clock(), queue,
                                  {[] { return true; }, [&](const std::string& name, const nlohmann::json& props) { reported.push_back(name + " " + props.dump()); },
                                   nullptr, nullptr, nullptr},
                                  true);
        input.any = c.counter;
        caseHealth.noteCounterHealth();
        // Calling twice shows that a report is not repeated within one instance.
        caseHealth.noteCounterHealth();
        EXPECT_EQ(reported.size(), c.reports ? 1u : 0u) << c.name;
        if (c.reports) {
            EXPECT_EQ(reported.front(), R"(mac_idle_counter_stale {"counterSeconds":400,"witnessSeconds":10})");
        }
    }
}

TEST(TrackingScopeTest, TheTrackerRunsForASignedInUserWithinTheirChosenScope)
{
    using TrackingScope::Decision;
    struct Case {
        const char* name;
        bool signedIn, paused;
        std::optional<bool> onlyInSessions;
        bool live;
        Decision expected;
    } cases[] = {
        {"signed out", false, false, std::nullopt, true, Decision::stop},
        {"paused", true, true, std::nullopt, true, Decision::stop},
        {"no preferences", true, false, std::nullopt, false, Decision::start},
        {"only in sessions, none live", true, false, true, false, Decision::stop},
        {"only in sessions, one live", true, false, true, true, Decision::start},
        {"always", true, false, false, false, Decision::start},
    };
    // Being paused stops tracking even when signed in; with no preference or with sessions only
    // turned off, whether a session is live does not matter.
    for (const auto& c : cases) EXPECT_EQ(TrackingScope::decide(c.signedIn, c.paused, c.onlyInSessions, c.live), c.expected) << c.name;
}
