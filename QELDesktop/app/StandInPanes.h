#pragma once

#include "panel/DashboardHosted.h"

// Stand-ins for the dashboard's panes and cards until they are built: the
// sections other than Today and the brain dump, and the help and profile
// cards, show their title. The workspace restore prompt is the real one; the start sheet
// comes from its own unit. Main thread.
namespace StandInPanes {
DashboardHosted hosted(PanelModel& model);
}
