#include "app/wiring/PanelViewsWiring.h"

#include "app/StandInPanes.h"
#include "panel/ZelkorDashboard.h"

namespace PanelViewsWiring {

ZelkorRoot::DashboardMaker dashboardMaker(PanelModel& model, const UserDefaults& defaults, MainQueue& queue, const Clock& clock,
    TextScale& scale, Appearance& appearance, std::function<decltype(DashboardHosted::pane)(decltype(DashboardHosted::pane))> pane,
    std::function<QWidget*(StartSheetHooks)> startSheet, std::function<void(DashboardHosted&)> cards)
{
    return [&model, &defaults, &queue, &clock, &scale, &appearance, pane = std::move(pane), startSheet, cards](QWidget* parent) {
        auto hosted = StandInPanes::hosted(model);
        if (pane) hosted.pane = pane(std::move(hosted.pane));
        if (startSheet) hosted.startSheet = startSheet;
        if (cards) cards(hosted);
        return new ZelkorDashboard(model, defaults, queue, clock, scale, appearance, std::move(hosted), parent);
    };
}

} // namespace PanelViewsWiring
