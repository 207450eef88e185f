#pragma once

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Turns each response to one of our notifications into a route and hands
// it to the delegate's handler. It decides nothing else and keeps nothing
// but the handler. Owned by the delegate through a shared_ptr; main thread.
// A response before install() is dropped; the handler runs later, on the
// main queue, and not at all once the router is gone.
class NotificationRouter : public std::enable_shared_from_this<NotificationRouter> {
public:
    struct Route {
        enum class Kind { pickupStart, pickupNotToday, today, todayComposer };

        Kind kind = Kind::today;
        std::string commitmentId; // for the two pick-up routes only

        bool operator==(const Route&) const = default;
    };

    // `activationToken` lets the window take focus; empty when none came.
    using Handler = std::function<void(const Route& route, const std::string& activationToken)>;

    NotificationRouter(MainQueue& queue, NotificationCenter& center);

    // Stores the handler (replacing any earlier one) and, where the centre
    // is usable, starts listening to it.
    void install(Handler onRoute);

    // The route of a response to the notification `identifier` by the
    // action `action`. Pure; exact, case-sensitive comparisons.
    static Route route(std::string_view identifier, std::string_view action);

private:
    void receive(const NotificationResponse& response);

    MainQueue& queue_;
    NotificationCenter& center_;
    Handler onRoute_;
    Subscription responses_;
};
