#pragma once

#include "panel/DashboardHosted.h"

class Clock;
class FeatureFlags;
class PanelModel;

// The brain-dump section in the dashboard: the pane maker draws the dump
// section with the day dump pane and hands every other section to the
// maker it wraps. Main thread; what it captures outlives every window.
namespace ShapingViewsWiring {

struct Parts {
    PanelModel& model;
    const Clock& clock;
    const FeatureFlags& flags;
};

using PaneMaker = decltype(DashboardHosted::pane);
PaneMaker paneMaker(PaneMaker others, Parts parts);

} // namespace ShapingViewsWiring
