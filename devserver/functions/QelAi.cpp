/*
 * Serves the qel-ai function. It parses the body, checks mode and snapshot, refuses when the
 * caller's profile has AI switched off, and answers with a proposal built from fixed rules.
 * recovery maps the snapshot's category to a canned step, with a fallback built from firstAction.
 * nextMove builds from the last non-blank completed move and the outcome. A streamed recovery
 * request gets event frames that reveal the action word by word, then a done frame carrying the
 * whole proposal.
 */
#include "functions/QelAi.h"

#include "JsonRead.h"
#include "functions/Brain.h"
#include "http/ApiError.h"
#include "platform/Utf8Text.h"
#include "session/ProfileState.h"

#include <map>

Json QelAi::recovery(const Json& snapshot)
{
    struct Step {
        const char* action;
        const char* question;
        const char* kind;
    };
    // The table is built once. A null question means the proposal has no clarifyingQuestion key,
    // and kind is "pause" only for depleted and interruption.
    static const std::map<std::string, Step> steps = {
        {"unclear_next_step", {"Write one sentence that says what finished looks like, then do the first verb in it.", "What would you see if this were done?", "move"}},
        {"too_large", {"Cut off the smallest piece you could finish in ten minutes and do only that.", "Which part could stand on its own?", "move"}},
        {"need_info", {"Write down the one question that blocks you and where its answer lives, then go there.", nullptr, "move"}},
        {"avoiding", {"Open the work and touch it for two minutes, nothing more.", nullptr, "move"}},
        {"cant_decide", {"Pick the option you can undo most easily and go with it for now.", nullptr, "move"}},
        {"depleted", {"Stand up, drink some water and come back in five minutes.", nullptr, "pause"}},
        {"interruption", {"Note where you stopped in one line, deal with the interruption, then come back to that line.", nullptr, "pause"}},
    };
    // A missing category is read as "other", which is not in the table, so it takes the fallback
    // path.
    const std::string category = JsonRead::string(snapshot, "category").value_or("other");
    const auto it = steps.find(category);
    Json proposal;
    if (it == steps.end()) {
        const std::string first = Utf8Text::trimmed(JsonRead::string(snapshot, "firstAction").value_or(""));
        // A firstAction of " draft intro " gives "Start again with: draft intro", cut to
        // kMaxActionLength by Utf8Text::prefix.
        proposal["nextAction"] = first.empty() ? "Pick the very next physical action and do it for five minutes." : Utf8Text::prefix("Start again with: " + first, kMaxActionLength);
        proposal["kind"] = "move";
        return proposal;
    }
    proposal["nextAction"] = it->second.action;
    if (it->second.question) proposal["clarifyingQuestion"] = it->second.question;
    proposal["kind"] = it->second.kind;
    return proposal;
}

Json QelAi::nextMove(const Json& snapshot)
{
    std::string last;
    if (const Json* done = JsonRead::array(snapshot, "completedMoves")) {
        // The last non-blank string wins and non-strings are skipped. ["a", "  ", 3, "b"] yields
        // "b".
        for (const auto& move : *done) {
            if (move.is_string() && !Utf8Text::trimmed(move.get<std::string>()).empty()) last = Utf8Text::trimmed(move.get<std::string>());
        }
    }
    const std::string outcome = Utf8Text::trimmed(JsonRead::string(snapshot, "outcome").value_or(""));
    std::string action;
    // The completed move is cut to 80 before being embedded, and the outcome is not cut. The whole
    // sentence is then cut to kMaxActionLength below.
    if (!last.empty()) action = "Build on \"" + Utf8Text::prefix(last, 80) + "\": take the next small step toward " + (outcome.empty() ? "the result" : outcome) + ".";
    else if (!outcome.empty()) action = "Take the first small step toward " + outcome + ".";
    else action = "Write down the next small step and start it.";
    return Json{{"nextAction", Utf8Text::prefix(action, kMaxActionLength)}, {"kind", "move"}};
}

ApiResponse QelAi::handle(const Caller& caller, const ApiRequest& request)
{
    const Json body = JsonRead::parseOutside(request.body);
    if (!body.is_object()) throw ApiError::function(400, "bad_request", "The body must be a JSON object.");
    const auto mode = JsonRead::string(body, "mode");
    if (!mode) throw ApiError::badField("mode");
    const Json* snapshot = JsonRead::object(body, "snapshot");
    if (!snapshot) throw ApiError::badField("snapshot");
    // The mode is checked before the profile is read, so an unknown mode gets a 400 whatever the
    // coach setting.
    if (*mode != "recovery" && *mode != "next_move")
        throw ApiError::function(400, "unknown_mode", "Unknown mode \"" + *mode + "\".", Json{{"mode", *mode}});
    if (!ProfileState::aiEnabled(profiles_.read(caller.userId)))
        throw ApiError::function(503, "coach_off", "The coach is switched off for this account.");

    const Json proposal = *mode == "recovery" ? recovery(*snapshot) : nextMove(*snapshot);
    // next_move replies as plain JSON even when a stream is requested.
    if (!Brain::wantsStream(request, body) || *mode != "recovery") return ApiResponse::json(200, Json{{"proposal", proposal}});

    // The stuck card shows the proposed move as it grows, word by word.
    std::vector<Json> frames;
    const std::string text = proposal["nextAction"].get<std::string>();
    // Each frame is the text up to the next space. "Stand up, drink" gives "Stand", "Stand up,"
    // and then the full text, once find returns npos and substr takes everything.
    for (size_t end = text.find(' '); ; end = text.find(' ', end + 1)) {
        frames.push_back(Json{{"t", "say"}, {"v", text.substr(0, end)}});
        if (end == std::string::npos) break;
    }
    frames.push_back(Json{{"t", "done"}, {"proposal", proposal}});
    return ApiResponse::eventStream(frames);
}
