#pragma once

#include "Json.h"

#include <cstdint>
#include <string>

class Database;

// The server-owned document `profiles.app_state` of one user: preferences,
// the day last swept, the legacy mirror of the session context.
class ProfileState {
public:
    explicit ProfileState(Database& db) : db_(db) {}

    // An empty object when the user has no profile row.
    Json read(const std::string& userId);
    // Creates the profile row when it is missing.
    void write(const std::string& userId, const Json& appState, std::int64_t nowMs);

private:
    Database& db_;
};
