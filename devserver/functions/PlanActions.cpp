/*
 * Implements three brain actions that edit the user's plan for today. repeat and reorder share
 * planWith: it loads the commitment and today's plan, and if the commitment is not on the plan,
 * moves it to the end of today, saves it and enforces DayPlan::kCap. Both actions then persist the
 * order through renumber. reschedule validates a time text and sets or removes plannedAt on the
 * commitment without touching the plan order. Failures are thrown as ApiError with status 400, 404
 * or 409.
 */
#include "functions/PlanActions.h"

#include "JsonRead.h"
#include "functions/Brain.h"
#include "functions/FunctionBody.h"
#include "http/ApiError.h"
#include "session/CommitmentStore.h"
#include "session/DayPlan.h"
#include "session/SessionStore.h"

#include <algorithm>

namespace {

ApiError notFound() { return ApiError::function(404, "not_found", "No such commitment."); }

ApiError capReached()
{
    return ApiError::function(409, "cap_reached", "Three results are already protected today.");
}

using Rows = std::vector<CommitmentStore::Row>;

// Linear search by id; returns rows.end() when the id is absent.
Rows::iterator findIn(Rows& rows, const std::string& id)
{
    return std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.id == id; });
}

// Brings `row` onto today, last in the plan; the caller has checked the cap.
void bringOntoToday(CommitmentStore::Row& row, bool ranBefore, const std::string& today, std::int64_t order)
{
    // The planned date, the cleared evaporatedAt, the status and the priority are changed
    // together. planOrder is the current plan size, so for a plan of two rows the new one gets
    // order 2, one past the last.
    row.data["plannedDate"] = today;
    row.data.erase("evaporatedAt");
    // A commitment with a finished session counts as progressed; one without any counts as
    // scheduled.
    row.setStatus(ranBefore ? "progressed" : "scheduled");
    row.setPriority("primary");
    row.data["planOrder"] = order;
}

} // namespace

void PlanActions::registerWith(Brain& brain)
{
    brain.add("repeat_commitment", [this](const BrainCall& call) { return repeat(call); });
    brain.add("reorder_commitment", [this](const BrainCall& call) { return reorder(call); });
    brain.add("reschedule_commitment", [this](const BrainCall& call) { return reschedule(call); });
}

std::optional<std::string> PlanActions::normalizedTime(const std::string& text)
{
    const auto colon = text.find(':');
    // The colon must sit at index 1 or 2 with exactly two characters after it. "9:05" passes
    // because the colon is at 1 and the size is 4; "9:5" and "123:45" fail.
    if (colon == std::string::npos || colon < 1 || colon > 2 || text.size() != colon + 3) return std::nullopt;
    const std::string hours = text.substr(0, colon);
    const std::string minutes = text.substr(colon + 1);
    auto digits = [](const std::string& s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    // The all-digit check runs before std::stoi, so stoi never sees a sign or a letter.
    if (!digits(hours) || !digits(minutes)) return std::nullopt;
    const int h = std::stoi(hours);
    const int m = std::stoi(minutes);
    if (h > 23 || m > 59) return std::nullopt;
    // Only the hours are padded, because the minutes already have two digits. "9:05" becomes
    // "09:05", and "24:00" was rejected above.
    return (h < 10 ? "0" : "") + std::to_string(h) + ":" + minutes;
}

std::vector<CommitmentStore::Row> PlanActions::planWith(const BrainCall& call, const std::string& id)
{
    // The lookup is scoped to the caller, so another user's id ends in notFound.
    auto row = commitments_.find(call.caller.userId, id);
    if (!row) throw notFound();
    auto plan = plan_.rows(call.caller.userId, call.today);
    // A commitment already on today is returned as the plan stands: nothing is saved and the cap
    // is not checked.
    if (findIn(plan, id) != plan.end()) return plan;
    if (plan.size() >= DayPlan::kCap) throw capReached();
    bringOntoToday(*row, sessions_.hasFinishedFor(call.caller.userId, id), call.today, static_cast<std::int64_t>(plan.size()));
    commitments_.save(*row, call.nowMs);
    // The saved row is appended, so the returned plan ends with it, matching its planOrder.
    plan.push_back(*row);
    return plan;
}

BrainReply PlanActions::repeat(const BrainCall& call)
{
    auto plan = planWith(call, FunctionBody::requireId(call.body, "commitmentId"));
    plan_.renumber(plan, call.nowMs);
    return {Json{{"ok", true}, {"plan", DayPlan::ids(plan)}}, {}};
}

BrainReply PlanActions::reorder(const BrainCall& call)
{
    const std::string id = FunctionBody::requireId(call.body, "commitmentId");
    auto plan = planWith(call, id);
    const auto at = findIn(plan, id);
    // planWith guarantees the id is in the plan, so at is valid, the plan is non-empty and
    // plan.size() - 1 cannot wrap.
    const size_t index = static_cast<size_t>(at - plan.begin());
    // When neither direction nor position is given, target stays 0 and the commitment moves to the
    // top.
    size_t target = 0;
    if (call.body.contains("direction") && !call.body["direction"].is_null()) {
        const auto direction = JsonRead::string(call.body, "direction");
        // Moves are clamped at the ends: "up" at index 0 stays at 0, and "down" at the last index
        // stays there.
        if (direction == "up") target = index == 0 ? 0 : index - 1;
        else if (direction == "down") target = std::min(index + 1, plan.size() - 1);
        else if (direction == "top" || direction == "first") target = 0;
        else if (direction == "bottom" || direction == "last") target = plan.size() - 1;
        else throw ApiError::function(400, "bad_direction", "direction is \"up\" or \"down\".");
    } else if (call.body.contains("position") && !call.body["position"].is_null()) {
        const auto position = JsonRead::integer(call.body, "position");
        if (!position || *position < 0) throw ApiError::badField("position");
        // A position past the end is clamped; with three rows, position 10 becomes 2.
        target = std::min(static_cast<size_t>(*position), plan.size() - 1);
    }
    // The row is taken out before inserting. For [a,b,c] moved to 2, erasing gives [b,c] and
    // inserting at 2 gives [b,c,a]. Target is at most the new size, so the insert stays in range.
    auto moved = std::move(plan[index]);
    plan.erase(plan.begin() + static_cast<std::ptrdiff_t>(index));
    plan.insert(plan.begin() + static_cast<std::ptrdiff_t>(target), std::move(moved));
    plan_.renumber(plan, call.nowMs);
    return {Json{{"plan", DayPlan::ids(plan)}}, {}};
}

BrainReply PlanActions::reschedule(const BrainCall& call)
{
    const std::string id = FunctionBody::requireId(call.body, "commitmentId");
    // The key must be present. A null value or "" clears the time; a non-string value is a 400.
    if (!call.body.contains("plannedAt")) throw ApiError::badField("plannedAt");
    const Json& sent = call.body["plannedAt"];
    std::optional<std::string> kept;
    if (sent.is_string() && !sent.get<std::string>().empty()) {
        kept = normalizedTime(sent.get<std::string>());
        if (!kept) throw ApiError::function(400, "bad_time", "plannedAt is a time as H:MM or HH:MM, or \"\" to clear it.");
    } else if (!sent.is_null() && !sent.is_string()) {
        throw ApiError::badField("plannedAt");
    }
    // The time is validated before the lookup, so a bad time gets a 400 even for an unknown id.
    auto row = commitments_.find(call.caller.userId, id);
    if (!row) throw notFound();
    if (kept) row->data["plannedAt"] = *kept;
    else row->data.erase("plannedAt");
    commitments_.save(*row, call.nowMs);
    // The reply carries the normalized time, or null when the time was cleared.
    return {Json{{"plannedAt", kept ? Json(*kept) : Json(nullptr)}}, {}};
}
