/*
 * Models a stacking list as a vector, top window first: open() pushes normal windows on top,
 * activate() unhides a window and moves it to the top, and iconify() only marks it hidden;
 * iconify, activate and close are logged to calls as "name:id".
 */
#pragma once

#include "platform/WindowControl.h"

#include <algorithm>
#include <string>
#include <vector>

// A window manager's stacking list set by the test; iconify and activate
// change it as a manager would and are recorded in order.
class FakeWindowControl final : public WindowControl {
public:
    // Adds a normal window of `pid` on top.
    Window open(std::int32_t pid)
    {
        WindowInfo info;
        // Ids count up from 1 and are never reused, even after close removes a window.
        info.window = next_++;
        info.pid = pid;
        info.normal = true;
        windows.insert(windows.begin(), info);
        return info.window;
    }

    bool available() override { return true; }
    std::vector<WindowInfo> stacking() override { return windows; }
    std::optional<Window> activeWindow() override
    {
        // The active window is the topmost one not hidden, so iconifying the top window makes the
        // next visible one active; there is none when all are hidden.
        for (const auto& w : windows)
            if (!w.hidden) return w.window;
        return std::nullopt;
    }
    bool iconify(Window window) override
    {
        // Logged before the lookup, so a call on an unknown window still shows in calls.
        calls.push_back("iconify:" + std::to_string(window));
        auto* w = find(window);
        if (!w) return false;
        w->hidden = true;
        return true;
    }
    bool activate(Window window) override
    {
        calls.push_back("activate:" + std::to_string(window));
        auto it = std::find_if(windows.begin(), windows.end(), [window](const WindowInfo& w) { return w.window == window; });
        if (it == windows.end()) return false;
        // Copies the entry before erasing it, since erase invalidates `it`; e.g. stack [3,2,1]
        // after activate(1) is [1,3,2].
        WindowInfo w = *it;
        w.hidden = false;
        windows.erase(it);
        windows.insert(windows.begin(), w);
        return true;
    }
    bool isHidden(Window window) override
    {
        auto* w = find(window);
        return w && w->hidden;
    }
    bool setFullScreen(Window window, bool on) override
    {
        auto* w = find(window);
        if (w) w->fullScreen = on;
        return w != nullptr;
    }
    bool close(Window window) override
    {
        calls.push_back("close:" + std::to_string(window));
        return std::erase_if(windows, [window](const WindowInfo& w) { return w.window == window; }) > 0;
    }
    std::optional<std::int32_t> ownerPid(Window window) override
    {
        auto* w = find(window);
        return w ? std::optional(w->pid) : std::nullopt;
    }

    std::vector<WindowInfo> windows; // top first
    std::vector<std::string> calls;

private:
    WindowInfo* find(Window window)
    {
        auto it = std::find_if(windows.begin(), windows.end(), [window](const WindowInfo& w) { return w.window == window; });
        return it == windows.end() ? nullptr : &*it;
    }
    Window next_ = 1;
};
