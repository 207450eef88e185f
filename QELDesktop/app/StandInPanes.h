#pragma once

#include "panel/DashboardHosted.h"

// Stand-ins for the dashboard's panes and cards until they are built:
// Insights shows its title. The workspace
// restore prompt is the real one; the start sheet and the other sections
// come from their own units. Main thread.
namespace StandInPanes {
DashboardHosted hosted(PanelModel& model);
}
