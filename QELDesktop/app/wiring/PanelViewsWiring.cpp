#include "app/wiring/PanelViewsWiring.h"

#include "app/StandInPanes.h"
#include "panel/ZelkorDashboard.h"

namespace PanelViewsWiring {

ZelkorRoot::DashboardMaker dashboardMaker(PanelModel& model, const UserDefaults& defaults, MainQueue& queue, const Clock& clock,
    TextScale& scale, Appearance& appearance, std::function<QWidget*(StartSheetHooks)> startSheet)
{
    return [&model, &defaults, &queue, &clock, &scale, &appearance, startSheet](QWidget* parent) {
        auto hosted = StandInPanes::hosted(model, clock);
        if (startSheet) hosted.startSheet = startSheet;
        return new ZelkorDashboard(model, defaults, queue, clock, scale, appearance, std::move(hosted), parent);
    };
}

} // namespace PanelViewsWiring
