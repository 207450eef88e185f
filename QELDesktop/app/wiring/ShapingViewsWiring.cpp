/*
 * Builds a pane maker that answers the dump section with a new day dump pane and passes every
 * other section to the wrapped maker, giving null when there is none. Parts is copied into the
 * maker, so the pane reads the same model, clock and flags the caller gave.
 */
#include "app/wiring/ShapingViewsWiring.h"

#include "shaping/views/DayDumpPane.h"
#include "store/FeatureFlags.h"

namespace ShapingViewsWiring {

PaneMaker paneMaker(PaneMaker others, Parts parts)
{
    return [others = std::move(others), parts](PanelModel::Section section, ShapeConversationModel& shape, DayDumpModel& dump,
               ComposerProposalsState& composer) -> QWidget* {
        if (section != PanelModel::Section::dump) return others ? others(section, shape, dump, composer) : nullptr;
        const FeatureFlags& flags = parts.flags;
        PanelModel& model = parts.model;
        // The flag is read through a callable, so the pane sees its current value each time; the
        // refresh callback redraws the whole panel model.
        return new DayDumpPane(DayDumpPane::Deps{model, dump, parts.clock, [&flags] { return flags.dayDump(); }, [&model] { model.refresh(); },
            DayDumpLook::kMaxWidth});
    };
}

} // namespace ShapingViewsWiring
