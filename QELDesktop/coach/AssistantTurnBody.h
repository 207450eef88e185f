#pragma once

#include "coach/AppFacts.h"
#include "platform/Clock.h"
#include "records/SessionView.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// What a coach turn tells the server beside the transcript, gathered fresh
// for every turn; the switches are read per call.
struct AssistantTurnContext {
    // One of today's calendar events, in milliseconds since 1970.
    struct Boundary {
        double startMs = 0;
        double endMs = 0;
        bool allDay = false;
    };

    bool progressiveShaping = true;
    bool fullControl = true;
    bool workspaceLaunch = true;
    bool dayDump = true;
    std::optional<Seconds> untilBoundary; // to the next calendar boundary
    std::vector<Boundary> events;          // today's, at most 8
    std::optional<nlohmann::json> focus;
    std::optional<nlohmann::json> drift;
    std::optional<nlohmann::json> sessionLive; // the live-session facts, while a session is live
    nlohmann::json zelkorDid = nlohmann::json::array();
    AppFacts::State appFacts;
    std::optional<nlohmann::json> workspaces;
};

// The live-session facts of a turn.
struct AssistantSessionFacts {
    std::string state;
    std::optional<double> remainingMs;
    std::optional<double> committedLengthMs;
    std::vector<SessionView::PauseSpan> pauses;
    bool workspaceLive = false;
    std::vector<std::string> workspaceOpen; // the live workspace's planned subject keys
    int hiddenApps = 0;
    int minimizedWindows = 0;
    int driftsThisSession = 0; // finished episodes, plus one while a drift is open
    std::vector<std::string> allowedSubjects;
};

namespace AssistantTurnBody {

nlohmann::json sessionLive(const AssistantSessionFacts& facts);
// Whole minutes to the next calendar boundary, truncated; none below 1.
std::optional<std::int64_t> minutesAvailable(const std::optional<Seconds>& untilBoundary);
// The body's keys in the order they are decided; absent when their
// condition fails.
nlohmann::json make(const nlohmann::json& turns, const AssistantTurnContext& context);

} // namespace AssistantTurnBody
