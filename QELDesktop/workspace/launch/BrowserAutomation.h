#pragma once

#include "platform/Clock.h"
#include "records/MinimizedBrowserWindow.h"
#include "records/OwnedBrowserWindow.h"
#include "workspace/launch/BrowserWindows.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class WorkspaceTrace;

// The workspace's hands on one browser: its own window of the workspace's
// sites, putting the user's other windows of that browser away and
// bringing them back. Only the browsers of the Chromium table are driven,
// and only through `BrowserWindows`; any other browser gets the empty
// answer (none, false, the empty list) and nothing is sent. Every
// operation blocks its caller, the workspace work queue, for the pauses it
// takes through the injected `pause`; nothing here touches main-thread
// state. Trace lines name windows by id only, never an address or title.
class BrowserAutomation {
public:
    using Pause = std::function<void(Seconds)>;

    static constexpr Seconds kFullScreenSettle{0.8};
    static constexpr Seconds kConfirmStep{0.35};
    static constexpr Seconds kConfirmLimit{2.0};

    BrowserAutomation(BrowserWindows& windows, const Clock& clock, Pause pause, WorkspaceTrace& trace);

    // A browser of the Chromium table.
    static bool isSupported(std::string_view bundleId);
    // Non-empty decimal text with an optional sign that fits 64 bits.
    static bool isWindowId(std::string_view id);

    // A new window with the addresses that clean, one tab each; none when
    // none cleans, the browser cannot be driven or no window came.
    std::optional<OwnedBrowserWindow> openWorkspaceWindow(const std::string& bundleId, const std::vector<std::string>& urls);
    // True only when the window existed, was closed and is gone.
    bool closeOwnedWindow(const OwnedBrowserWindow& window);
    std::optional<std::vector<std::string>> ownedWindowURLs(const OwnedBrowserWindow& window);
    // Still there, shown or minimised, with a tab.
    bool windowExists(const OwnedBrowserWindow& window);
    // Minimises the browser's other shown windows; the kept one ends shown
    // and out of full screen.
    std::vector<MinimizedBrowserWindow> minimizeOtherWindows(const std::string& bundleId, const OwnedBrowserWindow& keeping);
    // Minimises every shown window of the browser, full-screen ones first
    // taken out of full screen.
    std::vector<MinimizedBrowserWindow> putAwayWindows(const std::string& bundleId);
    // Shows the window again, back into full screen when it was.
    bool restoreMinimized(const MinimizedBrowserWindow& window);

    // The hosts of the http and https addresses, lower-cased, one leading
    // "www." dropped, repeats kept.
    static std::vector<std::string> hostsOf(const std::vector<std::string>& urls);

private:
    using State = BrowserWindows::State;

    // Which of the ids are minimised now.
    std::vector<std::string> minimizedNow(const std::string& bundleId, const std::vector<std::string>& ids);
    // Reads 0.35 s apart until all read minimised or 2 s have passed (six
    // reads at most); the last set read.
    std::vector<std::string> confirmMinimized(const std::string& bundleId, const std::vector<std::string>& ids);
    bool leaveFullScreen(const std::string& bundleId, const std::string& id);
    // The windows that are shown (not minimised), in the browser's order.
    std::vector<std::string> shownWindows(const std::string& bundleId, const std::string& except);
    // A window the bulk step missed, once more on its own.
    std::optional<MinimizedBrowserWindow> minimizeOne(const std::string& bundleId, const std::string& id, bool leftBefore, WallTime at);
    std::vector<MinimizedBrowserWindow> minimizeAll(const std::string& bundleId, const std::vector<std::string>& ids,
        const std::vector<std::string>& leftFullScreen, const char* what, const std::string& kept);

    BrowserWindows& windows_;
    const Clock& clock_;
    Pause pause_;
    WorkspaceTrace& trace_;
};
