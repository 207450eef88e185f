#pragma once

#include "platform/WindowControl.h"

#include <cstdint>
#include <memory>
#include <mutex>

class X11Desktop;

// WindowControl over its own X connection, EWMH client messages sent as a
// pager would (source 2), which focus-stealing prevention lets through. A
// lock makes one call at a time; the workspace work queue is the main
// caller. Without a display or an EWMH window manager it is unavailable.
class LiveWindowControl final : public WindowControl {
public:
    explicit LiveWindowControl(const char* display = nullptr);
    ~LiveWindowControl() override;

    bool available() override;
    std::vector<WindowInfo> stacking() override;
    std::optional<Window> activeWindow() override;
    bool iconify(Window window) override;
    bool activate(Window window) override;
    bool isHidden(Window window) override;
    bool setFullScreen(Window window, bool on) override;
    bool close(Window window) override;
    std::optional<std::int32_t> ownerPid(Window window) override;

private:
    struct Atoms;
    bool ready(); // under lock_
    bool send(Window window, std::uint32_t type, std::uint32_t d0, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3);
    Frame frameOf(Window window);

    std::mutex lock_;
    std::unique_ptr<X11Desktop> desktop_;
    std::unique_ptr<Atoms> atoms_;
    bool managed_ = false;
};
