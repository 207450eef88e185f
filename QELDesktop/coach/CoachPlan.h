#pragma once

#include "coach/AssistantIntent.h"

#include <string>
#include <vector>

// How a turn's batch of acts is carried out.
enum class CoachRoute {
    oneByOne,     // the ordinary path, one act at a time
    confirmFirst, // held as one pending act until the user confirms; no undo
    actNow,       // run at once, with one undo of the batch
};

// Pure planning of a turn's acts, before anything changes.
namespace CoachPlan {
CoachRoute route(const std::vector<AssistantIntent>& intents, bool fullControl);
// Every other act first, then repeats and additions, starts last; stable.
std::vector<AssistantIntent> ordered(std::vector<AssistantIntent> intents);
} // namespace CoachPlan

// The verbs the program tells the server it can carry out.
namespace CoachVerbs {
std::vector<std::string> declared(bool workspace, bool dump);
} // namespace CoachVerbs
