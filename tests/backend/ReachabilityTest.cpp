/*
 * Checks Reachability, which turns path-monitor reports into an online flag and callbacks
 * delivered on the main queue. The fixture starts the watch twice, and the monitor is started only
 * once. Callback names are recorded in order. Reports are posted to the queue, so nothing changes
 * until it runs. A report that repeats the current state does nothing, and a return to online
 * fires onReconnect after onChange.
 */
#include "FakePathMonitor.h"
#include "TestMainQueue.h"
#include "backend/Reachability.h"

#include <gtest/gtest.h>
#include <string>

using Status = PathMonitor::Status;

class ReachabilityTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakePathMonitor monitor;
    Reachability reachability{monitor, queue, Reachability::Backend::remote};
    std::string calls;

    void SetUp() override
    {
        reachability.onChange = [this](bool online) { calls += online ? "on " : "off "; };
        reachability.onReconnect = [this] { calls += "reconnect "; };
        reachability.start();
        reachability.start();
    }
};

// Two satisfied reports in a row produce one on and one reconnect, because the second repeats the
// new state.
TEST_F(ReachabilityTest, ReportsChangesOnTheMainQueueOnly)
{
    EXPECT_EQ(monitor.starts, 1);
    EXPECT_TRUE(reachability.isOnline());
    monitor.report(Status::satisfied); // already online: nothing
    monitor.report(Status::unsatisfied);
    EXPECT_EQ(calls, ""); // not before the main queue runs
    queue.runUntilIdle();
    EXPECT_FALSE(reachability.isOnline());
    monitor.report(Status::satisfied);
    monitor.report(Status::satisfied);
    queue.runUntilIdle();
    EXPECT_EQ(calls, "off on reconnect ");
    EXPECT_TRUE(reachability.isOnline());
}

// The report is posted while the Reachability exists and the queue runs after it is destroyed; the
// posted work then calls nothing.
TEST(ReachabilityLifetimeTest, AReportAfterTheWatchIsGoneDoesNothing)
{
    TestMainQueue queue;
    FakePathMonitor monitor;
    bool called = false;
    {
        Reachability reachability(monitor, queue, Reachability::Backend::remote);
        reachability.onChange = [&](bool) { called = true; };
        reachability.start();
        monitor.report(Status::unsatisfied);
    }
    queue.runUntilIdle();
    EXPECT_FALSE(called);
}

// localOnly counts as online only for a loopback backend, while unsatisfied is offline for both
// backends.
TEST(ReachabilityBackendTest, OnlyALoopbackBackendIsReachableOnAPathThatStaysLocal)
{
    TestMainQueue queue;
    FakePathMonitor monitor;
    for (const auto backend : {Reachability::Backend::remote, Reachability::Backend::loopback}) {
        Reachability reachability(monitor, queue, backend);
        reachability.start();
        monitor.report(Status::localOnly);
        queue.runUntilIdle();
        EXPECT_EQ(reachability.isOnline(), backend == Reachability::Backend::loopback);
        monitor.report(Status::unsatisfied);
        queue.runUntilIdle();
        EXPECT_FALSE(reachability.isOnline()) << "no path at all";
    }
}
