#pragma once

#include "panel/DashboardHosted.h"

class Clock;
class DayMonthFormat;
class MainQueue;
class PanelModel;

// The Insights pane in the dashboard: the pane maker draws the Insights
// section with the real pane and hands every other section to the maker it
// wraps. Main thread; what it captures outlives every window.
namespace InsightsWiring {

struct Parts {
    PanelModel& model;
    MainQueue& queue;
    const Clock& clock;
};

using PaneMaker = decltype(DashboardHosted::pane);
PaneMaker paneMaker(PaneMaker others, Parts parts);

} // namespace InsightsWiring
