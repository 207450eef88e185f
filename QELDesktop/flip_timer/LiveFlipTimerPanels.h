#pragma once

#include "flip_timer/FlipTimerPanel.h"

class Clock;
class FlipTextMeasure;
class TextScale;

// The clock's two windows on X11: unmanaged, frameless and translucent, over
// every other window and never focused. The clock's takes the pointer only
// over its faces (an input shape redone when they change); the moment's
// takes none. Without a compositor fades land at once and the window is cut
// to what it draws. Main thread.
class LiveFlipTimerPanels final : public FlipTimerPanels {
public:
    LiveFlipTimerPanels(const Clock& clock, TextScale& scale, const FlipTextMeasure& measure);

    std::unique_ptr<FlipTimerPanel> makeClock(FlipTimerModel& model, Host host) override;
    std::unique_ptr<FlipTimerPanel> makeMoment() override;

private:
    const Clock& clock_;
    TextScale& scale_;
    const FlipTextMeasure& measure_;
};
