#pragma once

#include "panel/DashboardHosted.h"
#include "records/ZoneDay.h"

#include <functional>

class Clock;
class FeatureFlags;
class LocaleFormats;
class MainQueue;
class PanelModel;
class UserDefaults;

// The Today pane in the dashboard, with the ambient field behind it while a
// session is live: the pane maker draws the Today section
// with the real pane and hands every other section to the maker it wraps.
// Main thread; what it captures outlives every window.
namespace TodayWiring {

struct Parts {
    PanelModel& model;
    UserDefaults& defaults;
    const Clock& clock;
    MainQueue& queue;
    std::function<ZoneDay::Zone()> zone;
    const LocaleFormats& locale;
    const FeatureFlags& flags;
};

using PaneMaker = decltype(DashboardHosted::pane);
PaneMaker paneMaker(PaneMaker others, Parts parts);

} // namespace TodayWiring
