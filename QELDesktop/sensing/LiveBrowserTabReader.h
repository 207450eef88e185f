#pragma once

#include "platform/AccessibilityReader.h"
#include "platform/RunningApps.h"
#include "platform/UserDefaults.h"
#include "platform/WeakGuard.h"
#include "sensing/BrowserTabReader.h"
#include "sensing/DevToolsTabs.h"

#include <map>
#include <vector>

class MainQueue;
class SerialQueue;

// Tabs of Chromium-family browsers, read the first way that works:
// - through the browser's remote-debugging endpoint on this machine, only
//   when the user has switched one on and named its port in the settings;
//   the active tab is the one titled as the browser's front window;
// - over the accessibility bus, when it is on: the address is the text of
//   the window's address field (the first editable single-line field
//   outside the page), the title the window's. No tab is closed this way.
// A window whose title marks it private (or cannot tell) is never read.
// Nothing read is logged.
//
// The endpoint is never waited for: its version and page list are read on
// `requests` (each request waits at most two seconds) and come back to the
// main queue; a read answers from the latest list and asks for a newer one
// (one request at a time per port), so a tab opened since shows from the
// next read on. Closing a tab sends its request on `requests` and answers
// whether one was sent. Main thread; an accessibility read waits at most
// one second.
class LiveBrowserTabReader final : public BrowserTabReader {
public:
    // The user-default holding the endpoint's port (an integer).
    static constexpr const char* kPortKey = "ZelkorBrowserDebugPort";
    static constexpr Seconds kTimeout{2.0};
    static constexpr Seconds kAccessibilityWait{1.0};
    // How much of a window the search for its address field looks at.
    static constexpr std::size_t kAddressSearchBudget = 400;
    static constexpr int kAddressSearchDepth = 16;

    // `accessibility`: none, and the accessibility route is not taken.
    LiveBrowserTabReader(const RunningApps& apps, const UserDefaults& defaults, MainQueue& queue, SerialQueue& requests,
        AccessibilityReader* accessibility = nullptr)
        : apps_(apps), defaults_(defaults), queue_(queue), requests_(requests), accessibility_(accessibility)
    {
    }

    // The address an address field's text names: a text with a scheme as it
    // is; without one (browsers hide "https://"), only its host, under
    // https. None for a search term or anything else that names no host.
    static std::optional<std::string> addressOf(std::string_view text);

    std::optional<BrowserTab::Tab> activeByName(const std::string& bundleId) override;
    bool closeActiveTabByName(const std::string& bundleId, const std::string& url) override;
    std::optional<BrowserTab::Tab> readActiveTab(std::int32_t pid) override;
    bool closeActiveTab(std::int32_t pid, const std::string& url) override;
    // The endpoint (when a port is set) and then the accessibility bus, both
    // on `requests`, so the main thread never waits on either.
    void probeActiveTab(std::optional<ProbeTarget> target, std::function<void(TabProbe)> done) override;

private:
    struct Found;
    // What an endpoint last told: whether it is the user's browser, and its pages.
    struct Listing {
        bool userBrowser = false;
        std::vector<DevToolsTabs::Page> pages;
    };
    struct Endpoint {
        std::optional<Listing> listing;
        bool reading = false;
    };
    static Listing readListing(std::uint16_t port);
    void refresh(std::uint16_t port);
    std::optional<Found> find(std::int32_t pid);
    std::optional<std::int32_t> processOf(const std::string& bundleId) const;
    std::optional<BrowserTab::Tab> readOverAccessibility(std::int32_t pid);

    const RunningApps& apps_;
    const UserDefaults& defaults_;
    MainQueue& queue_;
    SerialQueue& requests_;
    AccessibilityReader* accessibility_;
    std::map<std::uint16_t, Endpoint> endpoints_;
    LifetimeToken lifetime_; // last: a list that comes back after destruction is dropped
};
