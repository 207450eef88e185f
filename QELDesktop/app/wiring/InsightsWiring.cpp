/*
 * Wraps a dashboard pane maker: the Insights section gets a new InsightsPane, and other sections
 * fall through to the wrapped maker or get no pane.
 */
#include "app/wiring/InsightsWiring.h"

#include "history/views/InsightsPane.h"
#include "kit/DayMonthFormat.h"

#include <memory>

namespace InsightsWiring {

PaneMaker paneMaker(PaneMaker others, Parts parts)
{
    // One day-and-month format for every trend chart, made when the first
    // pane is.
    auto shared = std::make_shared<std::shared_ptr<const DayMonthFormat>>();
    return [others = std::move(others), parts, shared](PanelModel::Section section, ShapeConversationModel& shape, DayDumpModel& dump,
               ComposerProposalsState& composer) -> QWidget* {
        if (section != PanelModel::Section::insights) return others ? others(section, shape, dump, composer) : nullptr;
        if (!*shared) *shared = std::make_shared<const DayMonthFormat>();
        return new InsightsPane(InsightsPane::Deps{parts.model, parts.queue, parts.clock, *shared});
    };
}

} // namespace InsightsWiring
