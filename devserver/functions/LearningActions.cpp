#include "functions/LearningActions.h"

#include "JsonRead.h"
#include "db/Database.h"
#include "functions/Brain.h"
#include "functions/FunctionBody.h"
#include "functions/UserDay.h"
#include "http/ApiError.h"
#include "session/ProfileState.h"
#include "session/SessionStore.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr const char* kInsights = "insights"; // id -> {recommendation, offeredAt, response?, answeredAt?}
constexpr const char* kPolicies = "policies"; // [{id, label, enabled}]
constexpr std::int64_t kHourMs = 3'600'000;

Json& objectAt(Json& state, const char* key)
{
    if (!state.contains(key) || !state[key].is_object()) state[key] = Json::object();
    return state[key];
}

Json policiesOf(const Json& state)
{
    const Json* policies = JsonRead::array(state, kPolicies);
    return policies ? *policies : Json::array();
}

ApiError notFound(const char* what) { return ApiError::function(404, "not_found", std::string("No such ") + what + "."); }

} // namespace

void LearningActions::registerWith(Brain& brain)
{
    brain.add("get_insights", [this](const BrainCall& call) { return insights(call); });
    brain.add("respond_insight", [this](const BrainCall& call) { return respond(call); });
    brain.add("set_policy_enabled", [this](const BrainCall& call) { return setPolicyEnabled(call); });
}

std::string LearningActions::confidenceFor(std::size_t supporting)
{
    if (supporting >= 6) return "high";
    if (supporting >= 3) return "medium";
    return "low";
}

std::optional<LearningActions::Insight> LearningActions::pattern(const BrainCall& call)
{
    const auto& userId = call.caller.userId;
    const std::int64_t from = call.nowMs - kWindowDays * UserDay::kDayMs;
    const auto sessions = sessions_.finishedSince(userId, from);
    if (sessions.size() < kMinSessions) return std::nullopt;

    // The hour of the day, in the user's zone, in which most drifts began.
    std::vector<std::int64_t> starts;
    auto drifts = db_.prepare("SELECT started_at FROM drift_events WHERE user_id = ? AND started_at >= ?");
    drifts.bindAll({userId, from});
    while (drifts.step()) starts.push_back(drifts.integer(0));
    const std::int64_t offsetMs = std::int64_t(call.tzOffsetMinutes) * 60'000;
    const auto hourOf = [&](std::int64_t at) { return int((((at + offsetMs) % UserDay::kDayMs) + UserDay::kDayMs) % UserDay::kDayMs / kHourMs); };
    std::array<std::size_t, 24> perHour{};
    for (const auto at : starts) ++perHour[std::size_t(hourOf(at))];
    const auto peak = int(std::max_element(perHour.begin(), perHour.end()) - perHour.begin());
    if (perHour[std::size_t(peak)] < kMinDrifts) return std::nullopt;

    Insight insight;
    for (const auto& session : sessions) {
        const bool saw = std::any_of(starts.begin(), starts.end(),
            [&](std::int64_t at) { return hourOf(at) == peak && at >= session.startMs && at <= session.endMs; });
        if (saw) insight.supportingSessionIds.push_back(session.id);
    }
    if (insight.supportingSessionIds.empty()) return std::nullopt;
    char hours[32];
    std::snprintf(hours, sizeof hours, "%02d:00 and %02d:00", peak, (peak + 1) % 24);
    insight.id = "drift-hour-" + std::to_string(peak);
    insight.recommendation = std::string("Most of your drifts begin between ") + hours
        + ". Plan a short break just before then, or give that hour to lighter work.";
    return insight;
}

BrainReply LearningActions::insights(const BrainCall& call)
{
    Json state = profiles_.read(call.caller.userId);
    Json top = nullptr;
    if (const auto insight = pattern(call)) {
        Json& offered = objectAt(state, kInsights)[insight->id];
        if (!offered.is_object()) offered = Json::object();
        const auto response = JsonRead::string(offered, "response");
        const auto answeredAt = JsonRead::integer(offered, "answeredAt").value_or(0);
        const bool hidden = response == "never" || response == "apply"
            || (response == "not_now" && call.nowMs - answeredAt < kNotNowDays * UserDay::kDayMs);
        if (!hidden) {
            offered["recommendation"] = insight->recommendation;
            offered["offeredAt"] = call.nowMs;
            profiles_.write(call.caller.userId, state, call.nowMs);
            top = Json{{"id", insight->id}, {"recommendation", insight->recommendation},
                {"confidence", confidenceFor(insight->supportingSessionIds.size())}, {"supportingSessionIds", insight->supportingSessionIds}};
        }
    }
    return {Json{{"top", top}, {"policies", policiesOf(state)}}, {}};
}

BrainReply LearningActions::respond(const BrainCall& call)
{
    const std::string insightId = FunctionBody::requireId(call.body, "insightId");
    const auto response = JsonRead::string(call.body, "response");
    if (response != "apply" && response != "not_now" && response != "never") throw ApiError::badField("response");
    Json state = profiles_.read(call.caller.userId);
    Json& insights = objectAt(state, kInsights);
    if (!insights.contains(insightId) || !insights[insightId].is_object()) throw notFound("recommendation");
    Json& offered = insights[insightId];
    offered["response"] = *response;
    offered["answeredAt"] = call.nowMs;
    Json policies = policiesOf(state);
    if (*response == "apply") {
        // One policy per recommendation, however often it is applied.
        const auto same = std::find_if(policies.begin(), policies.end(), [&](const Json& p) { return JsonRead::string(p, "id") == insightId; });
        const Json policy{{"id", insightId}, {"label", offered.value("recommendation", "")}, {"enabled", true}};
        if (same == policies.end()) policies.push_back(policy);
        else *same = policy;
        state[kPolicies] = policies;
    }
    profiles_.write(call.caller.userId, state, call.nowMs);
    return {Json{{"policies", policies}}, {}};
}

BrainReply LearningActions::setPolicyEnabled(const BrainCall& call)
{
    const std::string id = FunctionBody::requireId(call.body, "id");
    const auto enabled = JsonRead::boolean(call.body, "enabled");
    if (!enabled) throw ApiError::badField("enabled");
    Json state = profiles_.read(call.caller.userId);
    Json policies = policiesOf(state);
    const auto policy = std::find_if(policies.begin(), policies.end(), [&](const Json& p) { return JsonRead::string(p, "id") == id; });
    if (policy == policies.end()) throw notFound("policy");
    (*policy)["enabled"] = *enabled;
    state[kPolicies] = policies;
    profiles_.write(call.caller.userId, state, call.nowMs);
    return {Json{{"policies", policies}}, {}};
}
