#pragma once

#include "Json.h"
#include "auth/Caller.h"
#include "db/DbValue.h"
#include "http/ApiRequest.h"
#include "http/ApiResponse.h"
#include "platform/Clock.h"
#include "rest/Prefer.h"
#include "rest/RestQuery.h"
#include "rest/TableCatalog.h"

#include <string>
#include <vector>

class Authenticator;
class Database;
class SessionEventLog;
class SessionStore;

// The tables under /rest/v1/<table>. Every row belongs to the user of the
// bearer token: reads see only that user's rows, writes take the owner from
// the token and refuse a body that names another (403), and a filter that
// names another user's rows simply finds nothing. Statuses follow the Prefer
// header: POST 201; PATCH and DELETE 204, or 200 with the rows when
// return=representation is asked.
class RestHandler {
public:
    RestHandler(Database& db, const Clock& clock, const Authenticator& auth, SessionEventLog& events, SessionStore& sessions);

    ApiResponse handle(const std::string& tableName, const ApiRequest& request);

    // Inserts rows for `ownerId` with any visible column, for the test-only
    // controls that stand in for the phone and for seeded data.
    Json insertAsServer(const TableSpec& table, const std::string& ownerId, const Json& rows);

private:
    struct Written {
        std::vector<std::vector<DbValue>> keys; // primary-key values of each row written
    };

    ApiResponse get(const TableSpec& table, const Caller& caller, const RestQuery& query);
    ApiResponse post(const TableSpec& table, const Caller& caller, const RestQuery& query, const Prefer& prefer, const Json& body);
    ApiResponse patch(const TableSpec& table, const Caller& caller, const RestQuery& query, const Prefer& prefer, const Json& body);
    ApiResponse remove(const TableSpec& table, const Caller& caller, const RestQuery& query, const Prefer& prefer);
    ApiResponse postSessionEvents(const Caller& caller, const Json& rows);

    Written insertRows(const TableSpec& table, const std::string& ownerId, const Json& rows, const RestQuery& query, const Prefer& prefer,
        bool asServer);
    Json renderKeys(const TableSpec& table, const std::string& ownerId, const std::vector<SelectItem>& select, const Written& written);
    std::vector<std::string> conflictTarget(const TableSpec& table, const RestQuery& query, const Prefer& prefer) const;

    Database& db_;
    const Clock& clock_;
    const Authenticator& auth_;
    SessionEventLog& events_;
    SessionStore& sessions_;
};
