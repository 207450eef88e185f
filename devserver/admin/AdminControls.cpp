/*
 * Serves the test-only administrator routes, which seed rows and reshape session, pick-up and
 * read-reply state for a named user. Each request passes the same gate in order (enabled, key,
 * method, then a user_id in the JSON body) before the sub-path picks the action. Any sub-path not
 * matched falls through to 404.
 */
#include "admin/AdminControls.h"

#include "JsonRead.h"
#include "WireTime.h"
#include "auth/Crypto.h"
#include "db/Database.h"
#include "functions/PickupActions.h"
#include "functions/SessionReadReplies.h"
#include "http/ApiError.h"
#include "rest/RestHandler.h"
#include "session/SessionStore.h"

ApiResponse AdminControls::handle(const std::string& subPath, const ApiRequest& request)
{
    // A disabled server answers 404 before looking at the key, so the route looks absent rather
    // than guarded.
    if (!enabled()) throw ApiError(404, Json{{"message", "Not found"}});
    const auto key = request.header("x-admin-key");
    // Compared in constant time, so the time taken does not show how much of the key matched.
    if (!key || !Crypto::constantTimeEquals(*key, adminKey_)) throw ApiError(401, Json{{"message", "Invalid administrator key"}});
    if (request.method != "POST") throw ApiError(405, Json{{"message", "Only POST is accepted here."}});
    // A body that is not JSON parses to a discarded value, which has no user_id and so ends in the
    // 400 below.
    const Json body = JsonRead::parseOutside(request.body);
    const auto userId = JsonRead::string(body, "user_id");
    if (!userId) throw ApiError(400, Json{{"message", "user_id is required"}});

    if (subPath.rfind("rows/", 0) == 0) {
        // The text after "rows/" names the table; an unknown name or a missing rows array is a
        // 400.
        const TableSpec* table = TableCatalog::find(subPath.substr(5));
        const Json* rows = JsonRead::array(body, "rows");
        if (!table || !rows) throw ApiError(400, Json{{"message", "rows/<table> takes {\"user_id\", \"rows\": [...]}"}});
        Json seeded = *rows;
        for (auto& row : seeded) {
            // A seeded commitment mirrors its document's status and priority, as the server's own writes do.
            if (table->name != "commitments" || !row.is_object()) continue;
            for (const char* column : {"status", "priority"}) {
                // A column is filled from data only when the row leaves it out and data holds it
                // as a string; a column given in the row wins.
                if (const Json* data = JsonRead::object(row, "data"); data && !row.contains(column) && JsonRead::string(*data, column))
                    row[column] = (*data)[column];
            }
        }
        return ApiResponse::json(201, rest_.insertAsServer(*table, *userId, seeded));
    }
    if (subPath == "session_state") {
        // Sets what a test needs of the named user's session, all in one
        // write: its state, its planned end (epoch milliseconds, or null),
        // and the emergency override, pauses and recovery actions of its
        // document. Another user's session is not found.
        const char* usage = "session_state takes {\"user_id\", \"session_id\"} and any of \"state\", \"planned_end\" (ms or null), "
                            "\"emergency_override\" (bool), \"pauses\" and \"recovery_actions\" (arrays)";
        const auto sessionId = JsonRead::string(body, "session_id");
        const auto state = JsonRead::string(body, "state");
        const bool endGiven = body.contains("planned_end");
        const auto plannedEnd = JsonRead::integer(body, "planned_end");
        const auto emergency = JsonRead::boolean(body, "emergency_override");
        const Json* pauses = JsonRead::array(body, "pauses");
        const Json* recovery = JsonRead::array(body, "recovery_actions");
        // planned_end may be null to clear the end; any other non-integer value is a 400, and so
        // is a body naming none of the five fields.
        const bool badEnd = endGiven && !plannedEnd && !body["planned_end"].is_null();
        const bool badKind = (body.contains("state") && !state) || (body.contains("emergency_override") && !emergency) ||
                             (body.contains("pauses") && !pauses) || (body.contains("recovery_actions") && !recovery);
        if (!sessionId || badEnd || badKind || (!state && !endGiven && !emergency && !pauses && !recovery))
            throw ApiError(400, Json{{"message", usage}});
        // The lookup and the save run inside one transaction, committed only after the save
        // returns.
        Database::Transaction transaction(db_);
        auto session = sessions_.find(*userId, *sessionId);
        if (!session) throw ApiError(404, Json{{"message", "No such session"}});
        if (state) session->state = *state;
        if (endGiven) session->plannedEnd = plannedEnd;
        if (emergency) session->data["emergencyOverride"] = *emergency;
        if (pauses) session->data["pauses"] = *pauses;
        if (recovery) session->data["recoveryActions"] = *recovery;
        // The save is stamped with the current clock time in milliseconds.
        sessions_.save(*session, WireTime::ms(clock_.now()));
        transaction.commit();
        Json reply{{"state", session->state}};
        reply["planned_end"] = session->plannedEnd ? Json(WireTime::iso(*session->plannedEnd)) : Json();
        return ApiResponse::json(200, reply);
    }
    if (subPath == "pickup_answer") {
        // The phone's answer to a pick-up ask.
        const auto commitmentId = JsonRead::string(body, "commitment_id");
        const auto dayKey = JsonRead::string(body, "day_key");
        const auto answer = JsonRead::string(body, "answer");
        // A refused answer from recordAnswer gets the same 400 as a missing field.
        if (!commitmentId || !dayKey || !answer || !PickupActions::recordAnswer(db_, *userId, *commitmentId, *dayKey, *answer, WireTime::ms(clock_.now())))
            throw ApiError(400, Json{{"message", "pickup_answer takes {\"user_id\", \"commitment_id\", \"day_key\", \"answer\": \"start\" or \"not_today\"}"}});
        return ApiResponse::json(200, Json{{"ok", true}});
    }
    if (subPath == "session_read_reply") {
        // The user's next session_read answers this object, or fails with `status`.
        const auto status = body.contains("status") ? JsonRead::integer(body, "status") : std::optional<std::int64_t>(200);
        const Json* reply = JsonRead::object(body, "reply");
        // Only 200 or 400 to 599 pass. A 200 needs a reply object, while an error status may omit
        // it and then stores an empty object; 302, for example, is refused.
        if (!status || (*status != 200 && (*status < 400 || *status > 599)) || (*status == 200 && !reply))
            throw ApiError(400, Json{{"message", "session_read_reply takes {\"user_id\", \"reply\": {...}} or {\"user_id\", \"status\": 4xx or 5xx}"}});
        readReplies_.set(*userId, {static_cast<int>(*status), reply ? *reply : Json::object()});
        return ApiResponse::json(200, Json{{"ok", true}});
    }
    throw ApiError(404, Json{{"message", "Not found"}});
}
