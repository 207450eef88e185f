#include "app/wiring/InsightsWiring.h"

#include "history/views/InsightsPane.h"

namespace InsightsWiring {

PaneMaker paneMaker(PaneMaker others, Parts parts)
{
    return [others = std::move(others), parts](PanelModel::Section section, ShapeConversationModel& shape, DayDumpModel& dump,
               ComposerProposalsState& composer) -> QWidget* {
        if (section != PanelModel::Section::insights) return others ? others(section, shape, dump, composer) : nullptr;
        return new InsightsPane(InsightsPane::Deps{parts.model, parts.queue, parts.clock, parts.locale});
    };
}

} // namespace InsightsWiring
