#pragma once

#include "panel/DashboardHosted.h"

class FeatureFlags;
class LocaleFormats;
class PanelModel;

// The History pane in the dashboard: the pane maker draws the History
// section with the real pane and hands every other section to the maker it
// wraps. Main thread; what it captures outlives every window.
namespace HistoryWiring {

struct Parts {
    PanelModel& model;
    const LocaleFormats& locale;
    const FeatureFlags& flags;
};

using PaneMaker = decltype(DashboardHosted::pane);
PaneMaker paneMaker(PaneMaker others, Parts parts);

} // namespace HistoryWiring
