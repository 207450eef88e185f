#include "app/wiring/PanelViewsWiring.h"

#include "app/StandInPanes.h"
#include "panel/ZelkorDashboard.h"

namespace PanelViewsWiring {

ZelkorRoot::DashboardMaker dashboardMaker(PanelModel& model, const UserDefaults& defaults, MainQueue& queue, const Clock& clock,
    TextScale& scale, Appearance& appearance)
{
    return [&model, &defaults, &queue, &clock, &scale, &appearance](QWidget* parent) {
        return new ZelkorDashboard(model, defaults, queue, clock, scale, appearance, StandInPanes::hosted(model, clock), parent);
    };
}

} // namespace PanelViewsWiring
