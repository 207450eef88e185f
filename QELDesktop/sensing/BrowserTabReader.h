#pragma once

#include "sensing/BrowserTab.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Reads and closes the active tab of a running browser, in whatever way the
// browser allows here. A private window never gives a tab; a browser that
// cannot be read gives none. Main thread; a call never waits on the
// network, and on the accessibility bus at most a second.
class BrowserTabReader {
public:
    virtual ~BrowserTabReader() = default;

    // The browser known by this identifier, whichever of its processes.
    virtual std::optional<BrowserTab::Tab> activeByName(const std::string& bundleId) = 0;
    // Closes the active tab only while it still shows `url`, naming the
    // tab itself (never by keystrokes or a script): a tab the user has
    // switched to meanwhile is left alone.
    virtual bool closeActiveTabByName(const std::string& bundleId, const std::string& url) = 0;
    // One process of a browser.
    virtual std::optional<BrowserTab::Tab> readActiveTab(std::int32_t pid) = 0;
    virtual bool closeActiveTab(std::int32_t pid, const std::string& url) = 0;

    // Which tab to probe: one process, or the browser as a whole.
    struct ProbeTarget {
        std::string bundleId;
        std::optional<std::int32_t> pid;
    };
    // What a probe found: whether a way of reading is switched on here, and
    // the tab it read.
    struct TabProbe {
        bool switchedOn = false;
        std::optional<BrowserTab::Tab> tab;
    };
    // Reads off the main thread and answers once, on the main queue; no
    // target only tells whether a way is switched on. Never asks the user.
    // Called on the main thread; destroying the reader drops the answer.
    virtual void probeActiveTab(std::optional<ProbeTarget> target, std::function<void(TabProbe)> done) = 0;
};
