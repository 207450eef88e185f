/*
 * Serves the `witness` function by the body's `action`: create stores a named link, list returns
 * the caller's active links, revoke marks one revoked. Every query is limited to the caller's user
 * id. Each link's token is recomputed from its id by tokenFor whenever a link is returned, so one
 * id always gets the same token.
 */
#include "functions/WitnessLinks.h"

#include "Ids.h"
#include "JsonRead.h"
#include "WireTime.h"
#include "auth/Crypto.h"
#include "db/Database.h"
#include "http/ApiError.h"
#include "platform/Utf8Text.h"

// An HMAC-SHA256 of "witness:" and the id under the server key, base64url-encoded.
std::string WitnessLinks::tokenFor(const std::string& linkId) const { return Crypto::base64Url(Crypto::hmacSha256(tokenKey_, "witness:" + linkId)); }

Json WitnessLinks::linkJson(const std::string& id, const std::string& name, const std::string& status) const
{
    return Json{{"id", id}, {"name", name}, {"token", tokenFor(id)}, {"status", status}};
}

ApiResponse WitnessLinks::handle(const Caller& caller, const ApiRequest& request)
{
    const Json body = JsonRead::parseOutside(request.body);
    if (!body.is_object()) throw ApiError::function(400, "bad_request", "The body must be a JSON object.");
    const std::string action = JsonRead::string(body, "action").value_or("");
    const std::int64_t now = WireTime::ms(clock_.now());

    if (action == "create") {
        const std::string name = Utf8Text::trimmed(JsonRead::string(body, "name").value_or(""));
        // The name is trimmed first, then must be between 1 and 200 characters by
        // Utf8Text::length.
        if (name.empty() || Utf8Text::length(name) > kMaxNameLength) throw ApiError::badField("name");
        const std::string id = Ids::make();
        db_.prepare("INSERT INTO witness_links (id, user_id, name, status, created_at) VALUES (?, ?, ?, 'active', ?)")
            .bindAll({id, caller.userId, name, now})
            .run();
        return ApiResponse::json(200, Json{{"link", linkJson(id, name, "active")}});
    }
    if (action == "list") {
        // Newest first; rowid orders links created in the same millisecond.
        auto statement = db_.prepare("SELECT id, name FROM witness_links WHERE user_id = ? AND status = 'active' ORDER BY created_at DESC, rowid DESC");
        statement.bind(1, caller.userId);
        Json links = Json::array();
        while (statement.step()) links.push_back(linkJson(statement.text(0), statement.text(1), "active"));
        return ApiResponse::json(200, Json{{"links", links}});
    }
    if (action == "revoke") {
        const auto id = JsonRead::string(body, "id");
        if (!id) throw ApiError::badField("id");
        // The update runs before the ownership check, so revoking an already revoked link still
        // answers ok, while an unknown or foreign id answers 404.
        db_.prepare("UPDATE witness_links SET status = 'revoked' WHERE id = ? AND user_id = ?").bindAll({*id, caller.userId}).run();
        auto mine = db_.prepare("SELECT 1 FROM witness_links WHERE id = ? AND user_id = ?");
        mine.bindAll({*id, caller.userId});
        if (!mine.step()) throw ApiError::function(404, "not_found", "No such link.");
        return ApiResponse::json(200, Json{{"ok", true}});
    }
    // A missing action arrives as "" and is refused here with the action echoed back.
    throw ApiError::function(400, "unknown_action", "Unknown action \"" + action + "\".", Json{{"action", action}});
}
