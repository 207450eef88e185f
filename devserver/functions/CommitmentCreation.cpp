/*
 * Turns the coach's proposals into commitment rows for today and stores the record of the
 * conversation that shaped them. `create` reads one proposal or a plan of several, then `make`
 * checks the day's cap and any named dump items. `make` then builds every document with
 * `documentFor` before inserting any row, so a bad proposal leaves nothing half written. After the
 * inserts, the dump items named in `itemIds` are tied to the new ids by position and the dump is
 * saved. `recordShaping` checks the shape of the request body and keeps the rest of it, minus the
 * request's envelope keys, as one JSON payload.
 */
#include "functions/CommitmentCreation.h"

#include "Ids.h"
#include "JsonRead.h"
#include "db/Database.h"
#include "functions/Brain.h"
#include "functions/DayDumpRows.h"
#include "functions/PlanActions.h"
#include "http/ApiError.h"
#include "platform/Utf8Text.h"
#include "session/CommitmentStore.h"
#include "session/DayPlan.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// A title derived from the outcome statement is cut to this many characters.
constexpr std::size_t kTitleLength = 70;
// Planned minutes above this are clamped down to it. For example, 300 is stored as 240.
constexpr std::int64_t kMaxPlannedMinutes = 240;

// Request-level keys that are copied into each document when the proposal does not carry its own
// value.
const char* const kProvenanceKeys[] = {"sourceText", "shapedBy", "precedentUsed"};

// A text key that must hold something other than white space.
std::string requireText(const Json& proposal, const char* key)
{
    const auto value = JsonRead::string(proposal, key);
    if (!value || Utf8Text::trimmed(*value).empty()) throw ApiError::badField(key);
    return *value;
}

// The proposals in order: one under "proposal", or two or more under "plan".
std::vector<Json> proposalsOf(const Json& body)
{
    std::vector<Json> out;
    const bool one = body.contains("proposal") && !body["proposal"].is_null();
    const bool many = body.contains("plan") && !body["plan"].is_null();
    // Both keys, or neither, is an error. A null value counts as absent, so `{"proposal": null,
    // "plan": [...]}` is read as a plan.
    if (one == many) throw ApiError::badField("proposal");
    if (one) {
        if (!body["proposal"].is_object()) throw ApiError::badField("proposal");
        out.push_back(body["proposal"]);
    } else {
        const Json& plan = body["plan"];
        // A plan of one entry is rejected, so a single proposal must come under "proposal".
        if (!plan.is_array() || plan.size() < 2) throw ApiError::badField("plan");
        for (const auto& proposal : plan) {
            if (!proposal.is_object()) throw ApiError::badField("plan");
            out.push_back(proposal);
        }
    }
    return out;
}

} // namespace

void CommitmentCreation::registerWith(Brain& brain)
{
    brain.add("create_commitment", [this](const BrainCall& call) { return create(call); });
    brain.add("record_shaping", [this](const BrainCall& call) { return recordShaping(call); });
}

Json CommitmentCreation::documentFor(const Json& proposal, const BrainCall& call, std::int64_t planOrder)
{
    // The document starts as a full copy of the proposal, so unknown keys pass through. Known keys
    // are then overwritten or erased.
    Json data = proposal;
    const auto title = JsonRead::string(proposal, "title");
    const auto outcome = JsonRead::string(proposal, "outcomeStatement");
    const bool hasTitle = title && !Utf8Text::trimmed(*title).empty();
    const bool hasOutcome = outcome && !Utf8Text::trimmed(*outcome).empty();
    // Either a title or an outcome is enough, and each fills in for the other. An outcome of "Ship
    // the draft" with no title gives both fields that text, cut to 70 characters for the title.
    if (!hasTitle && !hasOutcome) throw ApiError::badField("title");
    data["title"] = hasTitle ? *title : Utf8Text::prefix(Utf8Text::trimmed(*outcome), kTitleLength);
    data["outcomeStatement"] = hasOutcome ? *outcome : *title;
    data["definitionOfDone"] = requireText(proposal, "definitionOfDone");
    data["minimumProgress"] = requireText(proposal, "minimumProgress");

    const auto first = JsonRead::string(proposal, "firstAction");
    if (first && !Utf8Text::trimmed(*first).empty()) data["firstAction"] = *first;
    else data.erase("firstAction");

    // A stale value is dropped first. Null leaves the field unset, a value under 1 is silently
    // dropped, and other values are truncated toward zero and capped. For example, 45.7 becomes 45
    // and 0.5 is dropped.
    data.erase("plannedMinutes");
    if (proposal.contains("plannedMinutes") && !proposal["plannedMinutes"].is_null()) {
        const auto minutes = JsonRead::number(proposal, "plannedMinutes");
        if (!minutes || !std::isfinite(*minutes)) throw ApiError::badField("plannedMinutes");
        // The inner cap at 1e9 keeps the cast to an integer in range for very large inputs.
        if (*minutes >= 1) data["plannedMinutes"] = std::min(static_cast<std::int64_t>(std::min(*minutes, 1e9)), kMaxPlannedMinutes);
    }
    // These two lists must hold only strings and are always present, as an empty array when
    // missing or null.
    for (const char* key : {"expectedApps", "expectedWebsites"}) {
        if (!proposal.contains(key) || proposal[key].is_null()) {
            data[key] = Json::array();
            continue;
        }
        const auto list = JsonRead::asStrings(proposal[key]);
        if (!list || list->size() > CommitmentCreation::kMaxListItems) throw ApiError::badField(key);
        data[key] = *list;
    }
    // The session's context is built from these lists too.
    for (const char* key : {"knownDistractions", "likelyBlockers"}) {
        const Json* list = JsonRead::array(proposal, key);
        if (list && list->size() > CommitmentCreation::kMaxListItems) throw ApiError::badField(key);
    }
    // A plannedAt that does not normalize is dropped without an error.
    data.erase("plannedAt");
    if (const auto at = JsonRead::string(proposal, "plannedAt")) {
        if (const auto normal = PlanActions::normalizedTime(*at)) data["plannedAt"] = *normal;
    }
    for (const char* key : kProvenanceKeys) {
        if (!data.contains(key) && call.body.contains(key) && !call.body[key].is_null()) data[key] = call.body[key];
    }

    // These fields are always set by the server, whatever the proposal carries, so a proposal
    // cannot mark itself done or move to another day.
    data["status"] = "scheduled";
    data["priority"] = "primary";
    data["plannedDate"] = call.today;
    data["planOrder"] = planOrder;
    data["createdAt"] = call.nowMs;
    data.erase("evaporatedAt");
    data.erase("completedAt");

    // A witness name that is only white space counts as none, which gives the "guard" level and
    // removes any contract copied from the proposal.
    const std::string witness = Utf8Text::trimmed(JsonRead::string(call.body, "witnessName").value_or(""));
    if (witness.empty()) {
        data["accountabilityLevel"] = "guard";
        data.erase("contract");
    } else {
        data["accountabilityLevel"] = "contract";
        data["contract"] = Json{{"witnessName", witness}, {"requireEvidence", false}, {"consequenceType", "none"}};
    }
    return data;
}

BrainReply CommitmentCreation::create(const BrainCall& call)
{
    const std::vector<Json> proposals = proposalsOf(call.body);
    std::vector<std::string> itemIds;
    // A null itemIds is treated as no items. Any other non-string-list value is a 400 error.
    if (call.body.contains("itemIds") && !call.body["itemIds"].is_null()) {
        const auto ids = JsonRead::asStrings(call.body["itemIds"]);
        if (!ids) throw ApiError::badField("itemIds");
        itemIds = *ids;
    }
    const auto made = make(call, proposals, itemIds);
    Json reply{{"ids", made.ids}};
    if (made.dump) reply["dump"] = Json{{"record", *made.dump}, {"slots", made.slotsLeft}};
    return {reply, {}};
}

CommitmentCreation::Made CommitmentCreation::make(const BrainCall& call, const std::vector<Json>& proposals, const std::vector<std::string>& itemIds)
{
    const std::string& userId = call.caller.userId;
    // This is checked here as well as in `documentFor`, so a wrong type fails before any dump read
    // or cap check.
    if (call.body.contains("witnessName") && !call.body["witnessName"].is_null() && !call.body["witnessName"].is_string())
        throw ApiError::badField("witnessName");

    std::optional<DayDumpRow> dump;
    if (!itemIds.empty()) {
        // Only items of the caller's own dump of today can be named.
        dump = DayDumpRow::read(db_, userId, call.today);
        for (const auto& id : itemIds) {
            if (!dump || !dump->item(id)) throw ApiError::function(404, "not_found", "No such item in today's list.");
        }
    }

    const auto plan = plan_.rows(userId, call.today);
    // The cap counts today's existing rows plus all new ones. For example, two rows plus two
    // proposals against a cap of three creates nothing.
    if (plan.size() + proposals.size() > DayPlan::kCap)
        throw ApiError::function(409, "cap_reached", "Three results are already protected today.");

    // Every document is checked before the first row is written.
    std::vector<Json> documents;
    // planOrder continues after the existing rows. With one row already planned, two proposals get
    // orders 1 and 2.
    for (std::size_t i = 0; i < proposals.size(); ++i)
        documents.push_back(documentFor(proposals[i], call, static_cast<std::int64_t>(plan.size() + i)));

    Made made;
    for (auto& document : documents) {
        CommitmentStore::Row row;
        row.id = Ids::make();
        row.userId = userId;
        row.data = std::move(document);
        commitments_.insert(row, call.nowMs);
        made.ids.push_back(row.id);
    }
    // The slots are counted from the rows actually inserted in this call.
    made.slotsLeft = DayPlan::slotsLeft(plan.size() + made.ids.size());
    if (dump) {
        // Item i is tied to commitment i. Extra item ids beyond the number of proposals are left
        // unmarked.
        for (std::size_t i = 0; i < std::min(itemIds.size(), made.ids.size()); ++i) {
            Json* item = dump->item(itemIds[i]);
            (*item)["commitmentId"] = made.ids[i];
            (*item)["picked"] = true;
        }
        // The dump is saved once, after every commitment row has been inserted.
        dump->save(db_, userId, call.today, call.nowMs);
        made.dump = dump->record;
    }
    return made;
}

BrainReply CommitmentCreation::recordShaping(const BrainCall& call)
{
    // Transport keys of the request that are not part of the record.
    static const std::set<std::string> envelope = {"action", "tzOffsetMinutes", "stream"};
    static const std::set<std::string> outcomes = {"added", "started", "start_over", "abandoned"};
    const Json& body = call.body;
    // sourceText may be absent, but if present it must be a string.
    if (body.contains("sourceText") && !body["sourceText"].is_string()) throw ApiError::badField("sourceText");
    // Each turn needs a role of "user" or "coach" and a string text. A "turns" key that is not an
    // array, null included, is rejected.
    if (const Json* turns = JsonRead::array(body, "turns")) {
        for (const auto& turn : *turns) {
            const auto role = JsonRead::string(turn, "role");
            if ((role != "user" && role != "coach") || !JsonRead::string(turn, "text")) throw ApiError::badField("turns");
        }
    } else if (body.contains("turns")) {
        throw ApiError::badField("turns");
    }
    // A present outcome must be one of the four values. Null counts as absent in the lookup, so it
    // also fails.
    if (body.contains("outcome") && !outcomes.count(JsonRead::string(body, "outcome").value_or(""))) throw ApiError::badField("outcome");
    if (body.contains("commitmentIds") && !JsonRead::asStrings(body["commitmentIds"])) throw ApiError::badField("commitmentIds");

    Json payload = Json::object();
    // Everything else in the body is kept as it was sent, including keys that were not checked
    // above.
    for (const auto& [key, value] : body.items()) {
        if (!envelope.count(key)) payload[key] = value;
    }
    db_.prepare("INSERT INTO shaping_records (id, user_id, day_key, payload, created_at) VALUES (?, ?, ?, ?, ?)")
        .bindAll({Ids::make(), call.caller.userId, call.today, payload.dump(), call.nowMs})
        .run();
    return {Json{{"ok", true}}, {}};
}
