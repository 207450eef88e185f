#pragma once

#include "platform/AccessibilityReader.h"
#include "platform/AccessibilityTrust.h"
#include "platform/MainQueue.h"
#include "platform/WeakGuard.h"
#include "sensing/InputClocks.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

// Two health reports about sensing: a change of window-reading trust or of
// the accessibility bus that element reads need (with a notification when
// either is lost) and a system input counter that
// contradicts input the program saw itself (once per run). The delegate
// runs them on its timers; they report through its hooks. Main thread.
class ActivityHealth {
public:
    struct Hooks {
        std::function<bool()> signedIn;
        // Records a product event for the signed-in user (no once-ever claim).
        std::function<void(const std::string& name, const nlohmann::json& props)> reportMilestone;
        // Notifications are both authorized and usable.
        std::function<bool()> notificationsDeliverable;
        std::function<void(const std::string& id, const std::string& title, const std::string& body)> postNotification;
        std::function<void()> refreshStatusIcon;
    };

    static constexpr const char* kDegradedId = "ax-degraded";
    static constexpr const char* kDegradedTitle = "Zelkor lost detection access";
    static constexpr const char* kDegradedBody = "Re-grant Accessibility so it can keep reading app + tab titles and protect your sessions.";

    // `trustedAtLaunch` is the trust seen while the program finished
    // launching; `reader`, when given, is asked at once whether element
    // reads are allowed (a wait on the bus of at most half a second, once,
    // while the program launches).
    ActivityHealth(const AccessibilityTrust& trust, const InputClocks& clocks, const Clock& clock, MainQueue& queue, Hooks hooks,
                   bool trustedAtLaunch, AccessibilityReader* reader = nullptr)
        : trust_(trust), reader_(reader), clocks_(clocks), clock_(clock), queue_(queue), hooks_(std::move(hooks)),
          lastTrusted_(trustedAtLaunch), lastReadable_(reader && reader->available())
    {
    }

    // The bus is asked on the reader's queue; the report follows on the
    // main queue.
    void checkAXHealth();
    void noteCounterHealth();

private:
    void judgeAXHealth(bool trusted, bool readable);

    const AccessibilityTrust& trust_;
    AccessibilityReader* reader_;
    const InputClocks& clocks_;
    const Clock& clock_;
    MainQueue& queue_;
    Hooks hooks_;
    bool lastTrusted_;
    bool lastReadable_;
    bool counterStaleReported_ = false;
    LifetimeToken lifetime_; // last: the bus's answer comes back through it
};
