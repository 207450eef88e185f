#include "app/wiring/PanelViewsWiring.h"

#include "app/SidebarGrowthSlot.h"
#include "app/StandInPanes.h"
#include "panel/ZelkorDashboard.h"

namespace PanelViewsWiring {

ZelkorRoot::DashboardMaker dashboardMaker(PanelModel& model, const UserDefaults& defaults, MainQueue& queue, const Clock& clock,
    TextScale& scale, Appearance& appearance, std::function<decltype(DashboardHosted::pane)(decltype(DashboardHosted::pane))> pane,
    std::function<QWidget*(StartSheetHooks)> startSheet, std::function<void(DashboardHosted&)> cards,
    std::function<void(const std::string& cue)> playCue)
{
    // The shared objects are captured by reference and must outlive every dashboard made; the
    // hooks are held by the maker, with pane moved in and the rest copied.
    return [&model, &defaults, &queue, &clock, &scale, &appearance, pane = std::move(pane), startSheet, cards, playCue](QWidget* parent) {
        auto hosted = StandInPanes::hosted(model);
        if (pane) hosted.pane = pane(std::move(hosted.pane));
        if (startSheet) hosted.startSheet = startSheet;
        if (cards) cards(hosted);
        hosted.sidebarMiddle = [&model, &queue, &clock](QWidget* slotParent) { return new SidebarGrowthSlot(model, queue, clock, slotParent); };
        auto* dashboard = new ZelkorDashboard(model, defaults, queue, clock, scale, appearance, std::move(hosted), parent);
        if (playCue) {
            dashboard->shape().playChip = [playCue] { playCue("chip"); };
            dashboard->dayDump().playTap = [playCue] { playCue("tap"); };
        }
        return dashboard;
    };
}

} // namespace PanelViewsWiring
