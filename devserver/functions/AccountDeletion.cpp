#include "functions/AccountDeletion.h"

#include "JsonRead.h"
#include "db/Database.h"
#include "http/ApiError.h"
#include "rest/RestSql.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every table of the file that holds rows of a user, read from the schema
// itself so that a table added later cannot be left out: those with a
// `user_id` column, stored objects by their `owner`, and last the tables
// keyed by the user's own id.
std::vector<std::pair<std::string, std::string>> ownedTables(Database& db)
{
    std::vector<std::string> names;
    auto tables = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (tables.step()) names.push_back(tables.text(0));
    std::vector<std::pair<std::string, std::string>> owned;
    for (const auto& name : names) {
        if (name == "profiles" || name == "users") continue;
        std::set<std::string> columns;
        auto info = db.prepare("SELECT name FROM pragma_table_info(?)");
        info.bind(1, name);
        while (info.step()) columns.insert(info.text(0));
        for (const char* owner : {"user_id", "owner"}) {
            if (!columns.count(owner)) continue;
            owned.emplace_back(name, owner);
            break;
        }
    }
    owned.emplace_back("profiles", "id");
    owned.emplace_back("users", "id");
    return owned;
}

} // namespace

void AccountDeletion::erase(const std::string& userId, const std::string& email)
{
    Database::Transaction transaction(db_);
    for (const auto& [table, column] : ownedTables(db_)) {
        db_.prepare("DELETE FROM " + RestSql::quoted(table) + " WHERE " + RestSql::quoted(column) + " = ?").bind(1, userId).run();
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
