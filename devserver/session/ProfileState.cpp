/*
 * Reads and writes the app_state document of a user's profile row, and derives the preference
 * switches from it.
 */
#include "session/ProfileState.h"

#include "JsonRead.h"
#include "db/Database.h"

Json ProfileState::prefs(const Json& appState)
{
    const Json* older = JsonRead::object(appState, "prefs");
    Json out = Json::object();
    for (const char* key : kPrefKeys) {
        auto value = JsonRead::boolean(appState, key);
        // For example, {"prefs":{"aiEnabled":false}} gives aiEnabled false and ambientBg true, and
        // a top-level aiEnabled would win over the nested one.
        if (!value && older) value = JsonRead::boolean(*older, key);
        out[key] = value.value_or(true);
    }
    return out;
}

Json ProfileState::read(const std::string& userId)
{
    auto statement = db_.prepare("SELECT app_state FROM profiles WHERE id = ?");
    statement.bind(1, userId);
    if (!statement.step()) return Json::object();
    Json state = Json::parse(statement.text(0), nullptr, false);
    return state.is_object() ? state : Json::object();
}

void ProfileState::write(const std::string& userId, const Json& appState, std::int64_t nowMs)
{
    // An upsert. A missing row is created with both times at nowMs. An existing row keeps its
    // created_at and gets updated_at moved forward by at least one millisecond.
    db_.prepare("INSERT INTO profiles (id, app_state, created_at, updated_at) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (id) DO UPDATE SET app_state = excluded.app_state, updated_at = MAX(excluded.updated_at, profiles.updated_at + 1)")
        .bindAll({userId, appState.dump(), nowMs, nowMs})
        .run();
}
