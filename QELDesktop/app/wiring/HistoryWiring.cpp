/*
 * Wraps a dashboard pane maker: the History section gets a new HistoryPane, and any other section
 * goes to the wrapped maker, or gets no pane when there is none.
 */
#include "app/wiring/HistoryWiring.h"

#include "history/views/HistoryPane.h"
#include "store/FeatureFlags.h"

namespace HistoryWiring {

PaneMaker paneMaker(PaneMaker others, Parts parts)
{
    return [others = std::move(others), parts](PanelModel::Section section, ShapeConversationModel& shape, DayDumpModel& dump,
               ComposerProposalsState& composer) -> QWidget* {
        if (section != PanelModel::Section::history) return others ? others(section, shape, dump, composer) : nullptr;
        const FeatureFlags& flags = parts.flags;
        // The witness flag is read through a lambda, so the pane gets the flag's value each time
        // it asks rather than once here.
        return new HistoryPane(HistoryPane::Deps{parts.model, parts.locale, [&flags] { return flags.witness(); }});
    };
}

} // namespace HistoryWiring
