#pragma once

#include "panel/PanelActions.h"
#include "shaping/ComposerProposalsState.h"
#include "shaping/ShapeConversationModel.h"

#include <functional>

// The decisions of the composer's proposal review: adding the proposals
// (and starting the single one), starting over, the waiting answer and the
// witness invitation. Each reads the shaping model and the review's state
// at the press and leaves through the action table. Completions hold the
// model and the state through their lifetime tokens, so one that arrives
// after either is gone does nothing. Main thread.
class ComposerDecisions {
public:
    ComposerDecisions(ShapeConversationModel& shape, ComposerProposalsState& state, PanelActions& actions, std::function<bool()> sessionLive);

    // Adds every proposal on screen; with `start`, and a single proposal
    // while no session is live at the press, starts it once it exists.
    void addShaped(bool start);
    void startOver();
    void openExtras();
    void setWitnessName(const std::string& name);
    // The chosen answer clicked again clears it.
    void chooseAwaited(bool value);
    // One invitation at a time.
    void sendInvite();
    void later();

private:
    ShapeConversationModel& shape_;
    ComposerProposalsState& state_;
    PanelActions& actions_;
    std::function<bool()> sessionLive_;
};
