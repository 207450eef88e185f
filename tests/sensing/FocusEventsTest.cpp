#include "FakeAccessibilityTrust.h"
#include "FakeRunningApps.h"
#include "TestMainQueue.h"
#include "sensing/FocusEvents.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

class FocusEventsTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeRunningApps apps;
    FakeAccessibilityTrust trust;
    std::unique_ptr<FocusEvents> events = std::make_unique<FocusEvents>(apps, trust, queue);
    int calls = 0;
    const AppInstance editor{100, std::string("org.gnome.TextEditor"), "Text Editor", std::nullopt, ActivationPolicy::regular};

    void SetUp() override { apps.setFrontmost(editor); }
};

TEST_F(FocusEventsTest, ABurstGivesOneCallFifthOfASecondAfterItsLastEvent)
{
    events->start([&] { ++calls; });
    for (int i = 0; i < 5; ++i) {
        if (i > 0) queue.advanceBy(0.1s);
        apps.changeWindow();
    }
    queue.advanceBy(0.19s);
    EXPECT_EQ(calls, 0); // 0.19 s after the last event
    queue.advanceBy(0.02s);
    EXPECT_EQ(calls, 1);
    queue.advanceBy(5s);
    EXPECT_EQ(calls, 1);
}

TEST_F(FocusEventsTest, AnActivationAndTheWindowChangeItCausesGiveOneCall)
{
    events->start([&] { ++calls; });
    apps.activate({200, std::string("com.google.Chrome"), "Chrome", std::nullopt, ActivationPolicy::regular});
    apps.changeWindow();
    queue.advanceBy(1s);
    EXPECT_EQ(calls, 1);
}

TEST_F(FocusEventsTest, NothingIsCalledAfterStopOrOnceTheListenerIsGone)
{
    events->start([&] { ++calls; });
    apps.changeWindow();
    queue.advanceBy(0.1s);
    events->stop();
    queue.advanceBy(1s);
    EXPECT_EQ(calls, 0);

    events->start([&] { ++calls; });
    apps.changeWindow();
    events.reset();
    queue.advanceBy(1s);
    EXPECT_EQ(calls, 0);
}

TEST_F(FocusEventsTest, WithoutTrustOnlyActivationsSignal)
{
    trust.trusted = false;
    events->start([&] { ++calls; });
    apps.changeWindow();
    queue.advanceBy(1s);
    EXPECT_EQ(calls, 0);
    apps.activate(editor);
    queue.advanceBy(1s);
    EXPECT_EQ(calls, 1);
    trust.trusted = true; // takes effect at the next activation
    apps.changeWindow();
    queue.advanceBy(1s);
    EXPECT_EQ(calls, 1);
    apps.activate(editor);
    apps.changeWindow();
    queue.advanceBy(1s);
    apps.changeWindow();
    queue.advanceBy(1s);
    EXPECT_EQ(calls, 3);
}
