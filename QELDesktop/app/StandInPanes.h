#pragma once

#include "panel/DashboardHosted.h"

// What the dashboard hosts beyond the sections' own units: the workspace
// restore prompt. Every section and card comes from its own unit. Main
// thread.
namespace StandInPanes {
DashboardHosted hosted(PanelModel& model);
}
