/*
 * Serves the account actions of the brain dispatcher. Each action reads and rewrites the caller's
 * profile document through ProfileState, and writes only when something changes. resolveAccount
 * also queries the database for any commitment or session row of the user. Preferences live as
 * top-level keys of the document, and the work profile lives in its "profile" object, merged key
 * by key.
 */
#include "functions/AccountActions.h"

#include "JsonRead.h"
#include "db/Database.h"
#include "functions/Brain.h"
#include "http/ApiError.h"
#include "session/ProfileState.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 6> kProfileKeys{"about", "slipped", "breaksAt", "workKind", "bestTime", "pulledAwayBy"};

bool knownProfileKey(const std::string& key)
{
    for (auto known : kProfileKeys)
        if (known == key) return true;
    return false;
}

} // namespace

void AccountActions::registerWith(Brain& brain)
{
    brain.add("resolve_account", [this](const BrainCall& call) { return resolveAccount(call); });
    brain.add("complete_onboarding", [this](const BrainCall& call) { return completeOnboarding(call); });
    brain.add("get_prefs", [this](const BrainCall& call) { return getPrefs(call); });
    brain.add("set_prefs", [this](const BrainCall& call) { return setPrefs(call); });
    brain.add("get_profile", [this](const BrainCall& call) { return getProfile(call); });
    brain.add("save_profile", [this](const BrainCall& call) { return saveProfile(call); });
}

bool AccountActions::ownsAny(const char* table, const std::string& userId)
{
    // `table` is one of two fixed names, never outside text.
    auto statement = db_.prepare(std::string("SELECT 1 FROM ") + table + " WHERE user_id = ? LIMIT 1");
    statement.bind(1, userId);
    // A single step tells whether the query found at least one row.
    return statement.step();
}

BrainReply AccountActions::resolveAccount(const BrainCall& call)
{
    const std::string& user = call.caller.userId;
    // The checks stop at the first one that holds, so the table queries run only for a user who
    // has not finished onboarding.
    const bool returning = profiles_.read(user).contains("onboardingCompletedAt") || ownsAny("commitments", user) || ownsAny("sessions", user);
    return {Json{{"state", returning ? "returning" : "new"}}};
}

BrainReply AccountActions::completeOnboarding(const BrainCall& call)
{
    Json state = profiles_.read(call.caller.userId);
    // Only the first call stores a time; later calls keep it and skip the write, so repeating the
    // action is harmless.
    if (!state.contains("onboardingCompletedAt")) {
        state["onboardingCompletedAt"] = call.nowMs;
        profiles_.write(call.caller.userId, state, call.nowMs);
    }
    return {Json{{"ok", true}}};
}

BrainReply AccountActions::getPrefs(const BrainCall& call) { return {ProfileState::prefs(profiles_.read(call.caller.userId))}; }

BrainReply AccountActions::setPrefs(const BrainCall& call)
{
    Json changes = Json::object();
    for (const char* key : ProfileState::kPrefKeys) {
        if (!call.body.contains(key)) continue;
        const auto value = JsonRead::boolean(call.body, key);
        // A preference key that is present but not a boolean is refused by name; keys outside the
        // preference list are ignored.
        if (!value) throw ApiError::badField(key);
        changes[key] = *value;
    }
    // A body with none of the preference keys is refused, and the error names "aiEnabled".
    if (changes.empty()) throw ApiError::badField("aiEnabled");
    Json state = profiles_.read(call.caller.userId);
    Json prefs = ProfileState::prefs(state);
    // The stored preferences with the sent ones laid over them: sending only {"ambientBg": false}
    // keeps the stored aiEnabled.
    prefs.update(changes);
    // Kept at the top, where every reader looks first; an older "prefs"
    // object is folded in and goes.
    state.update(prefs);
    state.erase("prefs");
    profiles_.write(call.caller.userId, state, call.nowMs);
    // The reply holds every preference after the change, not only the ones sent.
    return {prefs};
}

BrainReply AccountActions::getProfile(const BrainCall& call)
{
    const Json state = profiles_.read(call.caller.userId);
    const Json* profile = JsonRead::object(state, "profile");
    // A missing profile object or a missing answer reads as an empty string.
    const auto about = profile ? JsonRead::string(*profile, "about") : std::nullopt;
    const auto kind = profile ? JsonRead::string(*profile, "workKind") : std::nullopt;
    // What the server gathered of the user's work besides their own words.
    return {Json{{"about", about.value_or("")}, {"derived", kind.value_or("")}}};
}

BrainReply AccountActions::saveProfile(const BrainCall& call)
{
    const Json* sent = JsonRead::object(call.body, "profile");
    if (!sent) throw ApiError::badField("profile");
    for (const auto& [key, value] : sent->items()) {
        // Every key is checked before anything is written, so one unknown key, one non-string
        // value or one text over kMaxProfileText bytes rejects the whole call.
        if (!knownProfileKey(key) || !value.is_string() || value.get_ref<const std::string&>().size() > kMaxProfileText)
            throw ApiError::badField("profile." + key);
    }
    Json state = profiles_.read(call.caller.userId);
    // A stored "profile" that is not an object is started afresh.
    Json profile = state.contains("profile") && state["profile"].is_object() ? state["profile"] : Json::object();
    // Merged, never replaced: the answers arrive one call at a time.
    profile.update(*sent);
    state["profile"] = profile;
    profiles_.write(call.caller.userId, state, call.nowMs);
    return {Json{{"profile", profile}}};
}
