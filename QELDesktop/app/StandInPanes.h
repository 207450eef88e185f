#pragma once

#include "panel/DashboardHosted.h"

class Clock;

// Stand-ins for the dashboard's panes and cards until they are built: the
// Today pane shows the status lines the window showed before (account,
// headline, detail, session and clock lines, the service problem) and a
// one-line composer over the dashboard's shaping draft; the other sections
// and the help and profile cards show their title. The workspace restore
// prompt is the real one; the start sheet comes from its own unit. Main
// thread.
namespace StandInPanes {
DashboardHosted hosted(PanelModel& model, const Clock& clock);
}
