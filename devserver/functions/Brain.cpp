/*
 * Dispatches brain actions by name. handle parses and checks the envelope, works out the caller's
 * day from dayKey and the time-zone offset, runs the day sweep and the action in one transaction,
 * and shapes the reply as plain JSON or as an event stream.
 */
#include "functions/Brain.h"

#include "JsonRead.h"
#include "WireTime.h"
#include "db/Database.h"
#include "functions/UserDay.h"
#include "http/ApiError.h"
#include "session/DaySweep.h"

// Registering a name again replaces the earlier handler.
void Brain::add(const std::string& action, BrainAction handler) { actions_[action] = std::move(handler); }

bool Brain::wantsStream(const ApiRequest& request, const Json& body)
{
    const auto accept = request.header("accept");
    return JsonRead::boolean(body, "stream") == true || (accept && accept->find("text/event-stream") != std::string::npos);
}

bool Brain::streams(const std::string& action) { return action == "assistant_turn" || action == "shape_turn"; }

ApiResponse Brain::handle(const Caller& caller, const ApiRequest& request)
{
    const Json body = JsonRead::parseOutside(request.body);
    if (!body.is_object()) throw ApiError::function(400, "bad_request", "The body must be a JSON object.");
    const auto action = JsonRead::string(body, "action");
    if (!action) throw ApiError::badField("action");
    const auto handler = actions_.find(*action);
    if (handler == actions_.end())
        throw ApiError::function(400, "unknown_action", "Unknown action \"" + *action + "\".", Json{{"action", *action}});

    int offset = 0;
    // An absent or null offset means 0; any other value must be an integer within UserDay's
    // bounds.
    if (body.contains("tzOffsetMinutes") && !body["tzOffsetMinutes"].is_null()) {
        const auto sent = JsonRead::integer(body, "tzOffsetMinutes");
        if (!sent || *sent < UserDay::kMinOffsetMinutes || *sent > UserDay::kMaxOffsetMinutes) throw ApiError::badField("tzOffsetMinutes");
        offset = static_cast<int>(*sent);
    }
    // The clock is read once, so today and nowMs agree.
    const std::int64_t now = WireTime::ms(clock_.now());
    const BrainCall call{caller, body, *action, UserDay::today(JsonRead::string(body, "dayKey"), offset, now), offset, now};

    Database::Transaction transaction(db_);
    // The sweep runs before the action, inside the same transaction, so the action works on the
    // day as the sweep leaves it.
    sweep_.runIfNewDay(caller.userId, call.today, now);
    BrainReply reply = handler->second(call);
    transaction.commit();

    if (!streams(*action) || !wantsStream(request, body)) return ApiResponse::json(200, reply.body);
    std::vector<Json> frames = std::move(reply.leadFrames);
    Json done{{"t", "done"}};
    // The done frame copies the reply's keys next to "t".
    for (auto& [key, value] : reply.body.items()) done[key] = value;
    frames.push_back(std::move(done));
    return ApiResponse::eventStream(frames);
}
