#pragma once

#include <optional>
#include <string>
#include <vector>

// The windows of one browser as its own control channel reaches them (the
// remote-debugging endpoint the user enabled). Window ids are the
// browser's own, decimal. Every call blocks its caller (the workspace work
// queue) for at most a short bounded wait; a browser that cannot be
// reached answers as if it had no windows.
class BrowserWindows {
public:
    enum class State { normal, minimized, maximized, fullscreen };

    struct Opened {
        std::string windowId;
        int tabs = 0; // tabs really opened in that window
    };

    virtual ~BrowserWindows() = default;

    // The browser can be driven now.
    virtual bool reachable(const std::string& bundleId) = 0;
    // A new window holding the addresses, one tab each, in order; none when
    // no window could be made.
    virtual std::optional<Opened> openWindow(const std::string& bundleId, const std::vector<std::string>& addresses) = 0;
    // The browser's windows in its order, minimised ones included.
    virtual std::vector<std::string> windows(const std::string& bundleId) = 0;
    // None when the window does not exist.
    virtual std::optional<State> state(const std::string& bundleId, const std::string& windowId) = 0;
    virtual bool setState(const std::string& bundleId, const std::string& windowId, State state) = 0;
    // The addresses of the window's tabs; none when they cannot be read.
    virtual std::optional<std::vector<std::string>> tabAddresses(const std::string& bundleId, const std::string& windowId) = 0;
    // Closes every tab of the window.
    virtual bool close(const std::string& bundleId, const std::string& windowId) = 0;
};
