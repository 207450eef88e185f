#pragma once

#include "records/CatalogApp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The desktop-side operations of the workspace engine: which applications
// are installed and running, the default browser, launching, opening an
// address, and hiding, showing and full screen of an application's
// windows. Every call is synchronous. `installedApps` and `runningApps`
// may be called from any thread; the rest run on the workspace work queue.
// Without a window manager that can be driven (Wayland), the window
// operations give their empty or negative answer.
class WorkspaceSystem {
public:
    virtual ~WorkspaceSystem() = default;

    // Sorted by lower-cased name; running applications win over entries.
    virtual std::vector<CatalogApp> installedApps() = 0;
    // Regular applications with an id and a name, `isRunning` true.
    virtual std::vector<CatalogApp> runningApps() = 0;
    virtual std::optional<std::string> defaultBrowserBundleId() = 0;
    virtual std::optional<std::string> frontmostBundleId() = 0;

    // False when no application has the id. Not running: started, true at
    // once. Running: shown and activated, answering whether that worked.
    virtual bool launch(const std::string& bundleId) = 0;
    // The address cleaned first (false when it does not clean); opened in
    // the given browser when it is installed, else by the default handler.
    virtual bool open(const std::string& address, const std::optional<std::string>& browserBundleId) = 0;

    // The processes of the application that own windows (headless ones
    // left out).
    virtual std::vector<std::int32_t> windowOwners(const std::string& bundleId) = 0;
    virtual int fullScreenWindowCount(const std::string& bundleId) = 0;
    // This program and the never-hide set are refused (false).
    virtual bool leaveFullScreen(const std::string& bundleId) = 0;
    virtual bool enterFullScreen(const std::string& bundleId) = 0;
    // Refuses this program and the never-hide set; answers `isHidden`.
    virtual bool hide(const std::string& bundleId) = 0;
    // At least one window owner, and every one of them hidden.
    virtual bool isHidden(const std::string& bundleId) = 0;
    // True when any window owner was shown again.
    virtual bool unhide(const std::string& bundleId) = 0;
    // Shows and activates the first window owner, if any.
    virtual void activate(const std::string& bundleId) = 0;
    // The icon the installed application names (a theme name or an image
    // path); none when there is no such application or it names none.
    virtual std::optional<std::string> iconName(const std::string& bundleId) = 0;
};
