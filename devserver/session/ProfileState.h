#pragma once

#include "Json.h"

#include <cstdint>
#include <string>

class Database;

// The server-owned document `profiles.app_state` of one user: preferences,
// the day last swept, the legacy mirror of the session context.
class ProfileState {
public:
    // The switches set_prefs keeps, as its keys at the top of the document
    // (where the program reads `ambientBg` over REST).
    static constexpr const char* kPrefKeys[] = {"aiEnabled", "ambientBg"};

    explicit ProfileState(Database& db) : db_(db) {}

    // Every switch, true until set. An older document keeps them under
    // "prefs"; a key at the top wins.
    static Json prefs(const Json& appState);
    static bool aiEnabled(const Json& appState) { return prefs(appState)["aiEnabled"] == true; }

    // An empty object when the user has no profile row.
    Json read(const std::string& userId);
    // Creates the profile row when it is missing.
    void write(const std::string& userId, const Json& appState, std::int64_t nowMs);

private:
    Database& db_;
};
