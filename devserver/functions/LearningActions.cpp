/*
 * Finds one drift-timing recommendation in the caller's recent history and keeps the user's
 * answers and the policies those answers produce. insights runs pattern, hides the result
 * according to stored answers, records it as offered in the profile state under "insights" and
 * lists the policies. respond accepts an answer only to an insight already offered there, and for
 * "apply" upserts a policy under the insight's id. setPolicyEnabled toggles one of the caller's
 * policies, and each action answers the full policy list.
 */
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
constexpr std::int64_t kHourMs = 3'600'000;

Json& objectAt(Json& state, const char* key)
{
    // A missing or non-object value is replaced, so callers can index the result without checks.
    if (!state.contains(key) || !state[key].is_object()) state[key] = Json::object();
    return state[key];
}

// The user's policies in the order they were made.
Json learnedPoliciesOf(Database& db, const std::string& userId)
{
    Json out = Json::array();
    // created_at, with id as the tie-break, gives the same order on every call.
    auto rows = db.prepare("SELECT id, label, enabled FROM policies WHERE user_id = ? ORDER BY created_at, id");
    rows.bind(1, userId);
    while (rows.step()) out.push_back(Json{{"id", rows.text(0)}, {"label", rows.text(1)}, {"enabled", rows.integer(2) != 0}});
    return out;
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
    // 1 or 2 supporting sessions give low, 3 to 5 give medium, and 6 or more give high.
    if (supporting >= 6) return "high";
    if (supporting >= 3) return "medium";
    return "low";
}

std::optional<LearningActions::Insight> LearningActions::pattern(const BrainCall& call)
{
    const auto& userId = call.caller.userId;
    const std::int64_t from = call.nowMs - kWindowDays * UserDay::kDayMs;
    const auto sessions = sessions_.finishedSince(userId, from);
    // Too few finished sessions in the last kWindowDays days means no insight, whatever the
    // drifts.
    if (sessions.size() < kMinSessions) return std::nullopt;

    // The hour of the day, in the user's zone, in which most drifts began.
    std::vector<std::int64_t> starts;
    auto drifts = db_.prepare("SELECT started_at FROM drift_events WHERE user_id = ? AND started_at >= ?");
    drifts.bindAll({userId, from});
    while (drifts.step()) starts.push_back(drifts.integer(0));
    const std::int64_t offsetMs = std::int64_t(call.tzOffsetMinutes) * 60'000;
    // Shifts each start by the user's offset and wraps it into one day; the double modulo keeps
    // negative times in range. With an offset of +60, a drift at 23:30 UTC falls in hour 0, and a
    // shifted time of −30 minutes falls in hour 23.
    const auto hourOf = [&](std::int64_t at) { return int((((at + offsetMs) % UserDay::kDayMs) + UserDay::kDayMs) % UserDay::kDayMs / kHourMs); };
    std::array<std::size_t, 24> perHour{};
    for (const auto at : starts) ++perHour[std::size_t(hourOf(at))];
    // max_element takes the earliest hour when counts tie.
    const auto peak = int(std::max_element(perHour.begin(), perHour.end()) - perHour.begin());
    if (perHour[std::size_t(peak)] < kMinDrifts) return std::nullopt;

    Insight insight;
    for (const auto& session : sessions) {
        // A session supports the insight when a peak-hour drift began within it, both ends
        // included.
        const bool saw = std::any_of(starts.begin(), starts.end(),
            [&](std::int64_t at) { return hourOf(at) == peak && at >= session.startMs && at <= session.endMs; });
        if (saw) insight.supportingSessionIds.push_back(session.id);
    }
    // A busy hour whose drifts all fall outside the finished sessions gives no insight.
    if (insight.supportingSessionIds.empty()) return std::nullopt;
    char hours[32];
    // Peak 23 gives "23:00 and 00:00". The id depends only on the hour, so an answer stored under
    // it applies again whenever the same hour peaks.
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
        // never and apply hide the insight for good; not_now hides it for kNotNowDays after the
        // answer.
        const bool hidden = response == "never" || response == "apply"
            || (response == "not_now" && call.nowMs - answeredAt < kNotNowDays * UserDay::kDayMs);
        if (!hidden) {
            // Recording the offer is what lets respond accept an answer later. The profile is
            // written on every fetch that shows the insight.
            offered["recommendation"] = insight->recommendation;
            offered["offeredAt"] = call.nowMs;
            profiles_.write(call.caller.userId, state, call.nowMs);
            top = Json{{"id", insight->id}, {"recommendation", insight->recommendation},
                {"confidence", confidenceFor(insight->supportingSessionIds.size())}, {"supportingSessionIds", insight->supportingSessionIds}};
        }
    }
    return {Json{{"top", top}, {"policies", learnedPoliciesOf(db_, call.caller.userId)}}, {}};
}

BrainReply LearningActions::respond(const BrainCall& call)
{
    const std::string insightId = FunctionBody::requireId(call.body, "insightId");
    const auto response = JsonRead::string(call.body, "response");
    // Any other value, or none at all, is refused before the profile is read.
    if (response != "apply" && response != "not_now" && response != "never") throw ApiError::badField("response");
    Json state = profiles_.read(call.caller.userId);
    Json& insights = objectAt(state, kInsights);
    if (!insights.contains(insightId) || !insights[insightId].is_object()) throw notFound("recommendation");
    Json& offered = insights[insightId];
    offered["response"] = *response;
    offered["answeredAt"] = call.nowMs;
    // The policy upsert and the profile write are made inside one transaction on db_. not_now and
    // never leave the policies alone.
    Database::Transaction transaction(db_);
    if (*response == "apply") {
        // One policy per recommendation, however often it is applied.
        db_.prepare("INSERT INTO policies (user_id, id, label, enabled, created_at) VALUES (?, ?, ?, 1, ?) "
                    "ON CONFLICT (user_id, id) DO UPDATE SET label = excluded.label, enabled = 1")
            .bindAll({call.caller.userId, insightId, offered.value("recommendation", ""), call.nowMs})
            .run();
    }
    profiles_.write(call.caller.userId, state, call.nowMs);
    transaction.commit();
    return {Json{{"policies", learnedPoliciesOf(db_, call.caller.userId)}}, {}};
}

BrainReply LearningActions::setPolicyEnabled(const BrainCall& call)
{
    const std::string id = FunctionBody::requireId(call.body, "id");
    const auto enabled = JsonRead::boolean(call.body, "enabled");
    // enabled is an optional here: an absent or non-boolean value is refused, while false passes
    // and disables the policy.
    if (!enabled) throw ApiError::badField("enabled");
    // Only the caller's own row: another user's policy is not found.
    auto found = db_.prepare("SELECT 1 FROM policies WHERE user_id = ? AND id = ?");
    found.bindAll({call.caller.userId, id});
    if (!found.step()) throw notFound("policy");
    db_.prepare("UPDATE policies SET enabled = ? WHERE user_id = ? AND id = ?").bindAll({std::int64_t(*enabled ? 1 : 0), call.caller.userId, id}).run();
    return {Json{{"policies", learnedPoliciesOf(db_, call.caller.userId)}}, {}};
}
