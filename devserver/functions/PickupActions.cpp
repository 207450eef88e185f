/*
 * Checks and stores pick-up asks, one row per user, commitment and day in the pickups table,
 * behind three brain actions. registerAsk checks that the caller owns the commitment, then upserts
 * the row as armed inside one transaction, keeps an earlier 'answered' or 'declined' state, and
 * reads the stored state back for the reply. withdraw changes only rows that are still armed.
 * answer goes through the static recordAnswer, which upserts the answer's state whatever the row
 * held, so an answer can be stored before any register. Input checks throw ApiError before
 * anything is written.
 */
#include "functions/PickupActions.h"

#include "JsonRead.h"
#include "db/Database.h"
#include "functions/Brain.h"
#include "http/ApiError.h"

namespace {

// The upper bound applies to std::string size, in bytes, both for required strings and for the
// serialized notification objects.
constexpr size_t kMaxText = 2000;

std::string required(const Json& body, const char* key)
{
    // Throws badField naming the key when JsonRead::string yields nothing, when the value is
    // empty, or when it is longer than kMaxText.
    const auto value = JsonRead::string(body, key);
    if (!value || value->empty() || value->size() > kMaxText) throw ApiError::badField(key);
    return *value;
}

// "yyyy-MM-dd" and nothing else.
std::string dayKeyOf(const Json& body)
{
    const auto key = required(body, "dayKey");
    // Only the shape is checked: four digits, dash, two digits, dash, two digits. Month and day
    // ranges are not validated.
    bool ok = key.size() == 10 && key[4] == '-' && key[7] == '-';
    for (size_t i = 0; ok && i < key.size(); ++i)
        if (i != 4 && i != 7) ok = key[i] >= '0' && key[i] <= '9';
    if (!ok) throw ApiError::badField("dayKey");
    return key;
}

// The notification texts as given, bounded.
std::string lineOf(const Json& body, const char* key)
{
    // The field must be a JSON object. Its dump() text is what gets stored, so the size limit
    // applies to the whole serialized object, not to any string inside it.
    const Json* line = JsonRead::object(body, key);
    if (!line) throw ApiError::badField(key);
    const auto text = line->dump();
    if (text.size() > kMaxText) throw ApiError::badField(key);
    return text;
}

} // namespace

void PickupActions::registerWith(Brain& brain)
{
    // The lambdas capture this, so this object must outlive the brain's use of these actions.
    brain.add("pickup_register", [this](const BrainCall& call) { return registerAsk(call); });
    brain.add("pickup_withdraw", [this](const BrainCall& call) { return withdraw(call); });
    brain.add("pickup_answer", [this](const BrainCall& call) { return answer(call); });
}

BrainReply PickupActions::registerAsk(const BrainCall& call)
{
    const auto& user = call.caller.userId;
    const auto commitmentId = required(call.body, "commitmentId");
    const auto dayKey = dayKeyOf(call.body);
    const auto fireAt = required(call.body, "fireAt");
    const auto phone = lineOf(call.body, "phone");
    const auto remind = lineOf(call.body, "remind");
    // windowEnd is optional and has no length check. When it is absent, the column is bound to an
    // empty DbValue.
    const auto windowEnd = JsonRead::string(call.body, "windowEnd");

    // The ownership check, the upsert and the read-back run in one transaction, so the state
    // returned is the one this call left in the row.
    Database::Transaction transaction(db_);
    auto owned = db_.prepare("SELECT 1 FROM commitments WHERE id = ? AND user_id = ?");
    owned.bind(1, commitmentId).bind(2, user);
    // A commitment that belongs to another user gets the same 404 as one that does not exist.
    if (!owned.step()) throw ApiError::function(404, "not_found", "No such commitment.");
    // An answer already given stands; anything else is armed anew.
    db_.prepare(R"sql(
INSERT INTO pickups (user_id, commitment_id, day_key, state, fire_at, window_end, phone, remind, updated_at)
VALUES (?, ?, ?, 'armed', ?, ?, ?, ?, ?)
ON CONFLICT (user_id, commitment_id, day_key) DO UPDATE SET
  state = CASE WHEN state IN ('answered', 'declined') THEN state ELSE 'armed' END,
  fire_at = excluded.fire_at, window_end = excluded.window_end, phone = excluded.phone, remind = excluded.remind,
  updated_at = excluded.updated_at
)sql")
        .bind(1, user)
        .bind(2, commitmentId)
        .bind(3, dayKey)
        .bind(4, fireAt)
        .bind(5, windowEnd ? DbValue(*windowEnd) : DbValue())
        .bind(6, phone)
        .bind(7, remind)
        .bind(8, call.nowMs)
        .run();
    auto state = db_.prepare("SELECT state FROM pickups WHERE user_id = ? AND commitment_id = ? AND day_key = ?");
    state.bind(1, user).bind(2, commitmentId).bind(3, dayKey);
    // The step result is not checked because the upsert above has just ensured the row exists.
    state.step();
    const auto stored = state.text(0);
    transaction.commit();
    // The state is 'armed', or 'answered'/'declined' when an answer was recorded earlier.
    return {Json{{"ok", true}, {"state", stored}}, {}};
}

BrainReply PickupActions::withdraw(const BrainCall& call)
{
    // Only an armed row changes. A missing, answered or already withdrawn row is left as it is,
    // and the reply is ok either way.
    db_.prepare("UPDATE pickups SET state = 'withdrawn', updated_at = ? WHERE user_id = ? AND commitment_id = ? AND day_key = ? AND state = 'armed'")
        .bind(1, call.nowMs)
        .bind(2, call.caller.userId)
        .bind(3, required(call.body, "commitmentId"))
        .bind(4, dayKeyOf(call.body))
        .run();
    return {Json{{"ok", true}}, {}};
}

BrainReply PickupActions::answer(const BrainCall& call)
{
    const auto answer = required(call.body, "answer");
    if (!recordAnswer(db_, call.caller.userId, required(call.body, "commitmentId"), dayKeyOf(call.body), answer, call.nowMs))
        throw ApiError::badField("answer");
    return {Json{{"ok", true}}, {}};
}

bool PickupActions::recordAnswer(Database& db, const std::string& userId, const std::string& commitmentId, const std::string& dayKey,
    const std::string& answer, std::int64_t nowMs)
{
    // Any answer other than these two makes answer() throw badField("answer"), and nothing is
    // written.
    if (answer != "start" && answer != "not_today") return false;
    const std::string state = answer == "start" ? "answered" : "declined";
    // With no registered ask, this creates a row holding only state and time. A later registerAsk
    // keeps that state because of its CASE.
    db.prepare(R"sql(
INSERT INTO pickups (user_id, commitment_id, day_key, state, updated_at) VALUES (?, ?, ?, ?, ?)
ON CONFLICT (user_id, commitment_id, day_key) DO UPDATE SET state = excluded.state, updated_at = excluded.updated_at
)sql")
        .bind(1, userId)
        .bind(2, commitmentId)
        .bind(3, dayKey)
        .bind(4, state)
        .bind(5, nowMs)
        .run();
    return true;
}
