#pragma once

#include "platform/ScreenInfo.h"

#include <vector>

// Screens and a pointer set by the test; call changed().notify() after
// editing them, as a display change would. The default is one 1440×900
// screen with a 24-point bar and a notch, the pointer at its middle.
class FakeScreenInfo final : public ScreenInfo {
public:
    FakeScreenInfo()
    {
        list.push_back({"primary", {0, 0, 1440, 900}, {0, 0, 1440, 876}, 32, 200.0});
        at = {720, 450};
    }

    std::vector<BarGeometry::Screen> screens() const override { return list; }
    ScreenPoint pointer() const override { return at; }
    double menuBarHeight() const override { return barHeight; }
    Signal<>& changed() override { return changed_; }

    std::vector<BarGeometry::Screen> list;
    ScreenPoint at;
    double barHeight = 24;

private:
    Signal<> changed_;
};
