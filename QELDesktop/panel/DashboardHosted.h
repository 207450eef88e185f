#pragma once

#include "panel/PanelModel.h"
#include "shaping/ComposerProposalsState.h"
#include "shaping/DayDumpModel.h"
#include "shaping/ShapeConversationModel.h"
#include "panel/StartSheetHooks.h"

#include <functional>

class QWidget;

// The views the dashboard hosts but does not draw itself: each section's
// pane, the help and profile cards, the workspace restore prompt and the
// session start sheet. The composition root fills them; a missing one
// shows an empty place. Each returns a new widget the dashboard owns.
struct DashboardHosted {
    // A section's pane, with the shaping model, the day dump and the
    // composer review's state the dashboard keeps beside the shaping model.
    std::function<QWidget*(PanelModel::Section, ShapeConversationModel&, DayDumpModel&, ComposerProposalsState&)> pane;
    std::function<QWidget*(std::function<void()> dismiss)> helpCard;
    std::function<QWidget*(std::function<void()> dismiss)> profileCard;
    std::function<QWidget*(const PanelModel::WorkspaceLive&, std::function<void()> restore, std::function<void()> keep)> restorePrompt;
    std::function<QWidget*(StartSheetHooks)> startSheet;
    // What fills the sidebar's middle, between the sections and the footer.
    std::function<QWidget*(QWidget* parent)> sidebarMiddle;
};
