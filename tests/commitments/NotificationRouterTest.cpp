/*
 * Checks the pure mapping from a notification id and an action key to a Route. It also checks how
 * the router delivers responses from a FakeNotificationCenter. Delivery happens on the main queue
 * with the activation token, and only while a handler is installed and the router is alive.
 */
#include "FakeNotificationCenter.h"
#include "TestMainQueue.h"
#include "commitments/NotificationRouter.h"

#include <gtest/gtest.h>

using Route = NotificationRouter::Route;
using Kind = Route::Kind;

TEST(NotificationRouterRoute, EveryResponseHasOneRoute)
{
    struct Case {
        const char* name;
        const char* id;
        const char* action;
        Route route;
    };
    // Pick-up ids route by their action only when a commitment follows "zelkor.pickup.". Action
    // keys compare case-sensitively. Any id starting with "zelkor.next" opens the composer.
    // Everything else, other subsystems' ids included, falls back to the today view.
    const Case cases[] = {
        {"pick-up started", "zelkor.pickup.c1", "start", {Kind::pickupStart, "c1"}},
        {"pick-up declined", "zelkor.pickup.c1", "not_today", {Kind::pickupNotToday, "c1"}},
        {"pick-up clicked", "zelkor.pickup.c1", "default", {Kind::today, ""}},
        {"pick-up without a commitment", "zelkor.pickup.", "start", {Kind::today, ""}},
        {"actions compare exactly", "zelkor.pickup.c1", "Start", {Kind::today, ""}},
        {"next ask", "zelkor.next", "default", {Kind::todayComposer, ""}},
        {"anything after the next ask's id", "zelkor.next-later", "default", {Kind::todayComposer, ""}},
        {"due reminder", "zelkor.due.c1", "default", {Kind::today, ""}},
        {"due reminder with a pick-up action", "zelkor.due.c1", "start", {Kind::today, ""}},
        {"morning", "zelkor.morning", "default", {Kind::today, ""}},
        {"another subsystem's", "block-started", "default", {Kind::today, ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(NotificationRouter::route(c.id, c.action), c.route) << c.name;
}

class NotificationRouterTest : public ::testing::Test {
protected:
    void install()
    {
        router->install([this](const Route& route, const std::string& token) { routes.emplace_back(route, token); });
    }

    TestMainQueue queue;
    FakeNotificationCenter center;
    // A shared_ptr, so a test can destroy the router while a response is still queued.
    std::shared_ptr<NotificationRouter> router = std::make_shared<NotificationRouter>(queue, center);
    std::vector<std::pair<Route, std::string>> routes;
};

TEST_F(NotificationRouterTest, TheHandlerRunsOnTheMainQueueWithTheActivationToken)
{
    install();
    // The response is queued, not handled at once; routes stays empty until the queue runs.
    center.respond("zelkor.pickup.c7", "start", "token-1");
    EXPECT_TRUE(routes.empty());
    queue.runUntilIdle();
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].first, (Route{Kind::pickupStart, "c7"}));
    EXPECT_EQ(routes[0].second, "token-1");
}

TEST_F(NotificationRouterTest, ResponsesBeforeInstallOrAfterTheRouterIsGoneAreDropped)
{
    // Answered before install(): running the queue after installing must not replay it.
    center.respond("zelkor.morning", "default");
    queue.runUntilIdle();
    install();
    queue.runUntilIdle();
    EXPECT_TRUE(routes.empty());

    center.respond("zelkor.morning", "default");
    // The response is queued before the router is destroyed. Running the queue afterwards must
    // reach no handler.
    router.reset();
    queue.runUntilIdle();
    EXPECT_TRUE(routes.empty());
}

TEST_F(NotificationRouterTest, WithoutACentreTheHandlerIsKeptButNothingArrives)
{
    // With an unusable centre, install() still succeeds, but no response is ever passed on.
    center.isUsable = false;
    install();
    center.respond("zelkor.morning", "default");
    queue.runUntilIdle();
    EXPECT_TRUE(routes.empty());
}
