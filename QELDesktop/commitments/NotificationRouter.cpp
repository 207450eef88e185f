/*
 * Routes each notification response by its id and action, and posts the route with its activation
 * token to the installed handler on the main queue.
 */
#include "commitments/NotificationRouter.h"

#include "commitments/Notifier.h"
#include "platform/WeakGuard.h"

NotificationRouter::NotificationRouter(MainQueue& queue, NotificationCenter& center) : queue_(queue), center_(center) {}

void NotificationRouter::install(Handler onRoute)
{
    onRoute_ = std::move(onRoute);
    // The subscription is made once; a later install only swaps the handler.
    if (!center_.usable() || responses_) return;
    // The subscription is a member: it ends with the router.
    responses_ = center_.onResponse([this](const NotificationResponse& response) { receive(response); });
}

NotificationRouter::Route NotificationRouter::route(std::string_view identifier, std::string_view action)
{
    if (Notifier::hasPrefix(identifier, Notifier::kPickupPrefix)) {
        const std::string commitmentId(identifier.substr(Notifier::kPickupPrefix.size()));
        if (action == Notifier::kStartAction) return {Route::Kind::pickupStart, commitmentId};
        if (action == Notifier::kNotTodayAction) return {Route::Kind::pickupNotToday, commitmentId};
    }
    // A pick-up id with any other action falls through to these checks.
    if (identifier.starts_with(Notifier::kNext)) return {Route::Kind::todayComposer, {}};
    return {Route::Kind::today, {}};
}

void NotificationRouter::receive(const NotificationResponse& response)
{
    // The route is computed now; the weak guard skips the handler if the router is gone when the
    // post runs.
    queue_.post(weakGuard(shared_from_this(), [route = route(response.id, response.action),
                                               token = response.activationToken](NotificationRouter& self) {
        if (self.onRoute_) self.onRoute_(route, token);
    }));
}
