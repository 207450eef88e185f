#pragma once

#include "coach/AssistantActions.h"
#include "coach/AssistantTurnResult.h"
#include "interventions/DriftOffer.h"
#include "platform/Clock.h"
#include "records/SessionView.h"
#include "shaping/ShapedProposal.h"

#include <functional>
#include <memory>

class AssistantModel;
class DisplayOptions;
class MainQueue;

// The loop demo's sample data, built afresh on every call. The coach model
// it makes answers its turns locally: nothing here reaches the backend.
namespace LoopFixture {

// A live 45-minute session on the pricing page that started 2700 s before
// `now` and is planned to end at `now`.
SessionView::Active session(WallTime now);
ShapedProposal proposal();
// "Here’s what that comes to." with the one proposal, done, from the coach.
AssistantTurnResult cannedReply();
// The first drift card for the video site during the pricing session.
DriftOffer offer();

// Receives each turn the model sends; what it passes to the completion is
// the model's reply.
using Turn = std::function<void(AssistantActions::TurnCompletion)>;

// A real coach model whose table does nothing except that it is signed in
// and hands every turn to `turn`; without `turn` each turn is answered at
// once with the canned reply.
std::unique_ptr<AssistantModel> model(MainQueue& queue, const Clock& clock, const DisplayOptions& display, Turn turn = {});

} // namespace LoopFixture
