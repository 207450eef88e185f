#pragma once

#include "demo/LoopDemoView.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class UserDefaults;

// The loop demo in a window of its own: frameless, titled "Zelkor loop",
// 1440 × 900 in the bare form or 880 × 566 with the desktop framing. The
// options are read when the window is first built; every later `show`
// brings the same window to the front unchanged. The window shows only its
// background until the start delay has passed, then the demo, which loops
// by itself. Escape and Ctrl+W hide it. Main thread; the delay is a timer
// of the window's content and dies with it.
class DemoWindow {
public:
    DemoWindow(LoopDemoView::Host host, std::vector<std::string> arguments, const UserDefaults& defaults);
    ~DemoWindow();
    DemoWindow(const DemoWindow&) = delete;
    DemoWindow& operator=(const DemoWindow&) = delete;

    // Opens the window, or raises the one already built.
    QWidget* show();
    QWidget* window() const { return window_.get(); }
    // The demo, once the delay has passed.
    LoopDemoView* demo() const;

private:
    LoopDemoView::Host host_;
    std::vector<std::string> arguments_;
    const UserDefaults& defaults_;
    std::unique_ptr<QWidget> window_;
};
