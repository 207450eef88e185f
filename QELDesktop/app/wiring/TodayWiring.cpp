/*
 * Wraps the dashboard's pane maker. The Today section gets a TodayPaneView with an
 * AmbientFieldHost attached, and every other section is passed to the wrapped maker.
 */
#include "app/wiring/TodayWiring.h"

#include "app/AmbientFieldHost.h"
#include "store/FeatureFlags.h"
#include "today/TodayPaneView.h"

namespace TodayWiring {

PaneMaker paneMaker(PaneMaker others, Parts parts)
{
    return [others = std::move(others), parts](PanelModel::Section section, ShapeConversationModel& shape, DayDumpModel& dump,
               ComposerProposalsState& composer) -> QWidget* {
        // Another section with no wrapped maker gets no pane.
        if (section != PanelModel::Section::today) return others ? others(section, shape, dump, composer) : nullptr;
        const FeatureFlags& flags = parts.flags;
        auto* pane = new TodayPaneView(TodayPane::Deps{parts.model, shape, parts.defaults, parts.clock, parts.queue, parts.zone, parts.locale,
            [&flags] { return flags.witness(); }, &composer});
        new AmbientFieldHost(*pane, parts.model, parts.queue, parts.clock); // a child of the pane
        return pane;
    };
}

} // namespace TodayWiring
