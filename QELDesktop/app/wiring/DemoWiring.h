#pragma once

#include <memory>

struct AppSeams;
class Appearance;
class DemoWindow;
class TextScale;

// The loop demo's window: opened at launch when the developer option asks
// for it, and on request from the help card. Main thread.
class DemoWiring {
public:
    DemoWiring(AppSeams& seams, TextScale& textScale, Appearance& appearance);
    ~DemoWiring();
    DemoWiring(const DemoWiring&) = delete;
    DemoWiring& operator=(const DemoWiring&) = delete;

    // In the launch step of the developer windows: opens the demo window
    // when "--demo-loop" or its user default asks.
    void launch();
    // "Watch the loop".
    void showDemo();
    DemoWindow& window() { return *window_; }

private:
    AppSeams& seams_;
    std::unique_ptr<DemoWindow> window_;
};
