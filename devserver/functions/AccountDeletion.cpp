#include "functions/AccountDeletion.h"

#include "JsonRead.h"
#include "db/Database.h"
#include "http/ApiError.h"

namespace {

// Every table that holds rows of a user, with the column naming the user.
const std::vector<std::pair<const char*, const char*>>& ownedTables()
{
    static const std::vector<std::pair<const char*, const char*>> tables = {
        {"commitments", "user_id"}, {"sessions", "user_id"}, {"session_events", "user_id"}, {"session_context", "user_id"},
        {"activity_events", "user_id"}, {"drift_events", "user_id"}, {"events", "user_id"}, {"profiles", "id"},
        {"device_presence", "user_id"}, {"device_links", "user_id"}, {"remote_actions", "user_id"}, {"memory", "user_id"},
        {"messages", "user_id"}, {"day_dumps", "user_id"}, {"witness_links", "user_id"}, {"shaping_records", "user_id"}, {"work_allows", "user_id"}, {"always_allows", "user_id"},
        {"session_reads", "user_id"}, {"storage_objects", "owner"}, {"refresh_tokens", "user_id"}, {"auth_sessions", "user_id"},
        {"users", "id"}};
    return tables;
}

} // namespace

void AccountDeletion::erase(const std::string& userId, const std::string& email)
{
    Database::Transaction transaction(db_);
    for (const auto& [table, column] : ownedTables()) {
        db_.prepare(std::string("DELETE FROM ") + table + " WHERE " + column + " = ?").bind(1, userId).run();
    }
    if (!email.empty()) db_.prepare("DELETE FROM otp_codes WHERE email = ?").bind(1, email).run();
    transaction.commit();
    if (onDeleted_) onDeleted_(userId);
}

ApiResponse AccountDeletion::handle(const Caller& caller, const ApiRequest& request)
{
    const Json body = JsonRead::parseOutside(request.body);
    if (JsonRead::boolean(body, "deleteAccount") != true) throw ApiError::badField("deleteAccount");
    erase(caller.userId, caller.email);
    return ApiResponse::json(200, Json{{"ok", true}});
}
