#pragma once

#include "platform/AppInstance.h"
#include "platform/Signal.h"

#include <optional>
#include <string>
#include <vector>

// The applications with windows on this desktop and which one is in front.
// Main thread only; the notifications come on the main thread, stamped on
// receipt.
class RunningApps {
public:
    virtual ~RunningApps() = default;

    // Other applications' windows can be observed here (an X11 session with
    // a window manager that publishes the active window).
    virtual bool available() const = 0;

    // The application in front. While one of this program's own panels has
    // the keyboard, the last other application stays in front; this
    // program's main window in front makes this program the answer.
    virtual std::optional<AppInstance> frontmost() const = 0;

    // Every application with a window, in the order the window manager
    // lists them.
    virtual std::vector<AppInstance> all() const = 0;

    // The running application with this process id, none once it has quit.
    virtual std::optional<AppInstance> app(std::int32_t pid) const = 0;

    // The title of the window of `pid` that was last in front, none when
    // the process has no titled window.
    virtual std::optional<std::string> windowTitle(std::int32_t pid) const = 0;

    std::vector<AppInstance> instances(const std::string& bundleId) const
    {
        std::vector<AppInstance> out;
        for (auto& app : all()) {
            if (app.bundleId == bundleId) out.push_back(std::move(app));
        }
        return out;
    }

    // Another application came to the front (none: nothing is in front).
    [[nodiscard]] Subscription onActivated(std::function<void(const std::optional<AppInstance>&)> handler)
    {
        return activated_.subscribe(std::move(handler));
    }

    // The frontmost application's focused window changed, or that window's
    // title did.
    [[nodiscard]] Subscription onWindowChanged(std::function<void()> handler)
    {
        return windowChanged_.subscribe(std::move(handler));
    }

protected:
    void notifyActivated(const std::optional<AppInstance>& app) { activated_.notify(app); }
    void notifyWindowChanged() { windowChanged_.notify(); }

private:
    Signal<std::optional<AppInstance>> activated_;
    Signal<> windowChanged_;
};
