/*
 * Builds the loop demo's sample records fresh on each call: a running session, the proposal that
 * matches it, a coach reply carrying that proposal, and a drift card. model wires AssistantActions
 * so that signedIn reports true and each assistantTurn passes only its completion to `turn`; the
 * request JSON and stream sink are ignored.
 */
#include "demo/LoopFixture.h"

#include "coach/AssistantModel.h"

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace LoopFixture {

SessionView::Active session(WallTime now)
{
    SessionView::Active s;
    s.sessionId = "demo";
    s.commitmentId = "demo";
    s.outcome = "Publish the pricing page";
    s.definitionOfDone = "It is live with the final plan names and prices";
    s.firstAction = "Open the draft and choose the three plan names";
    s.mode = "guard";
    s.state = "active";
    // 2700 s is 45 minutes, matching plannedMinutes. It is cast to the wall clock's duration
    // before subtracting.
    const auto began = now - std::chrono::duration_cast<WallTime::duration>(2700s);
    s.actualStart = began;
    s.plannedStart = began;
    s.plannedEnd = now;
    s.expectedApps = {"Figma", "Browser"};
    s.plannedMinutes = 45;
    return s;
}

ShapedProposal proposal()
{
    // The proposal repeats the session's outcome, definition of done, first action, minutes and
    // apps, and lists no websites.
    return ShapedProposal(nlohmann::json{
        {"title", "Publish the pricing page"},
        {"definitionOfDone", "It is live with the final plan names and prices"},
        {"minimumProgress", "The three plan names are chosen"},
        {"firstAction", "Open the draft and choose the three plan names"},
        {"plannedMinutes", 45},
        {"expectedApps", nlohmann::json::array({"Figma", "Browser"})},
        {"expectedWebsites", nlohmann::json::array()},
    });
}

AssistantTurnResult cannedReply()
{
    AssistantTurnResult reply;
    reply.say = "Here\u2019s what that comes to.";
    reply.proposals = {proposal()};
    reply.done = true;
    reply.fromCoach = true;
    return reply;
}

DriftOffer offer()
{
    // The lowest level after 6 minutes on an inferred site, tied to the session's outcome as its
    // intent.
    DriftOffer::Facts facts;
    facts.level = 0;
    facts.label = "YouTube";
    facts.intent = "Publish the pricing page";
    facts.minutes = 6;
    facts.kind = Ladder::CatchClass::inferred;
    facts.isSite = true;
    return DriftOffer::make(facts);
}

std::unique_ptr<AssistantModel> model(MainQueue& queue, const Clock& clock, const DisplayOptions& display, Turn turn)
{
    // Without a `turn`, each turn is answered at once inside the call with the canned reply and no
    // error.
    if (!turn) turn = [](AssistantActions::TurnCompletion done) { done(cannedReply(), std::nullopt); };
    AssistantActions actions;
    actions.signedIn = [] { return true; };
    // `turn` is moved into the lambda, so the model's action table owns it.
    actions.assistantTurn = [turn = std::move(turn)](nlohmann::json, std::optional<AssistantStreamSink>, AssistantActions::TurnCompletion done) {
        turn(std::move(done));
    };
    return std::make_unique<AssistantModel>(queue, clock, display, std::move(actions));
}

} // namespace LoopFixture
