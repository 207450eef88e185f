#pragma once

#include "platform/AccessibilityReader.h"
#include "platform/AccessibilityTrust.h"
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
    // reads are allowed.
    ActivityHealth(const AccessibilityTrust& trust, const InputClocks& clocks, const Clock& clock, Hooks hooks, bool trustedAtLaunch,
                   const AccessibilityReader* reader = nullptr)
        : trust_(trust), reader_(reader), clocks_(clocks), clock_(clock), hooks_(std::move(hooks)), lastTrusted_(trustedAtLaunch),
          lastReadable_(reader && reader->available())
    {
    }

    void checkAXHealth();
    void noteCounterHealth();

private:
    const AccessibilityTrust& trust_;
    const AccessibilityReader* reader_;
    const InputClocks& clocks_;
    const Clock& clock_;
    Hooks hooks_;
    bool lastTrusted_;
    bool lastReadable_;
    bool counterStaleReported_ = false;
};
