/*
 * Builds the dashboard's hosted hooks. The pane hook answers null for every section, leaving each
 * section to be drawn by its own unit. The restore-prompt hook builds a new workspace restore
 * prompt from the live workspace and the two choices, titled by the prompt's own title constant.
 * The model argument is not used.
 */
#include "app/StandInPanes.h"

#include "workspace/views/WorkspaceRestorePrompt.h"

namespace StandInPanes {

DashboardHosted hosted(PanelModel&)
{
    DashboardHosted hosted;
    hosted.pane = [](PanelModel::Section section, ShapeConversationModel&, DayDumpModel&, ComposerProposalsState&) -> QWidget* {
        switch (section) {
        case PanelModel::Section::today: return nullptr;
        case PanelModel::Section::dump: return nullptr;
        case PanelModel::Section::history: return nullptr;
        case PanelModel::Section::insights: return nullptr; // drawn by the insights unit
        case PanelModel::Section::settings: return nullptr; // drawn by the settings unit
        }
        // Reached only if the section holds a value outside the listed cases.
        return nullptr;
    };
    hosted.restorePrompt = [](const PanelModel::WorkspaceLive& live, std::function<void()> restore, std::function<void()> keep) -> QWidget* {
        // The prompt is returned unparented, so whoever shows it takes ownership.
        auto* prompt = new WorkspaceRestorePrompt(live, std::move(restore), std::move(keep));
        prompt->setWindowTitle(QString::fromLatin1(WorkspaceRestorePrompt::kTitle));
        return prompt;
    };
    return hosted;
}

} // namespace StandInPanes
