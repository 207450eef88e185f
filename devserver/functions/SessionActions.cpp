/*
 * Serves the four `brain` actions of a work session, each taking a BrainCall whose body it
 * validates before it touches a store, so a bad field is refused with nothing changed.
 * start_session checks the commitment and any open session, inserts an active session and marks
 * the commitment in progress. apply_events validates a whole batch of events and hands it to the
 * SessionEventLog, which returns the new state. extend_session moves the planned end of a running
 * session. session_read records the request, then builds its reply from the momentum input,
 * today's plan and dump, and any judged candidate, unless an admin-set reply is waiting.
 */
#include "functions/SessionActions.h"

#include "Ids.h"
#include "JsonRead.h"
#include "WireTime.h"
#include "db/Database.h"
#include "functions/Brain.h"
#include "functions/FunctionBody.h"
#include "functions/SessionReadReplies.h"
#include "functions/WorkTypes.h"
#include "http/ApiError.h"
#include "session/CommitmentStore.h"
#include "session/DayPlan.h"
#include "session/SessionEventLog.h"
#include "session/SessionStates.h"
#include "session/SessionStore.h"

#include <cmath>

namespace {

constexpr size_t kMaxEventsPerBatch = 500;
constexpr std::int64_t kMaxSessionMinutes = 24 * 60;

ApiError sessionNotFound() { return ApiError::function(404, "not_found", "No such session."); }

// A missing, non-integer, zero or negative value gives no length; anything above a day is capped,
// so 2000 becomes 1440.
std::optional<std::int64_t> positiveMinutes(const Json& object, const char* key)
{
    const auto minutes = JsonRead::integer(object, key);
    if (!minutes || *minutes <= 0) return std::nullopt;
    return std::min(*minutes, kMaxSessionMinutes);
}

// Turns one raw batch entry into a log row and rejects it by throwing, so one bad entry refuses
// the whole batch.
SessionEventLog::EventRow eventRow(const Json& raw, const std::string& sessionId)
{
    if (!raw.is_object()) throw ApiError::badField("events");
    const auto id = JsonRead::string(raw, "id");
    const auto seq = JsonRead::integer(raw, "seq");
    const auto device = JsonRead::string(raw, "device");
    const Json* event = JsonRead::object(raw, "event");
    // The id is limited to 200 bytes and the device must be non-empty, and the inner event needs a
    // string `type`.
    if (!id || id->empty() || id->size() > 200 || !seq || !device || device->empty() || !event || !JsonRead::string(*event, "type"))
        throw ApiError::badField("events");
    // The entry's own `at` wins; the event's `at` is read only when the entry has none.
    const auto at = JsonRead::integer(raw, "at") ? JsonRead::integer(raw, "at") : JsonRead::integer(*event, "at");
    if (!at) throw ApiError::badField("events");
    SessionEventLog::EventRow row{*id, sessionId, *seq, *device, *at, *event};
    // Runs after every field is present, so SessionEventLog::timesAreSane judges a complete row.
    if (!SessionEventLog::timesAreSane(row)) throw ApiError::badField("events");
    return row;
}

} // namespace

void SessionActions::registerWith(Brain& brain)
{
    brain.add("start_session", [this](const BrainCall& call) { return start(call); });
    brain.add("apply_events", [this](const BrainCall& call) { return applyEvents(call); });
    brain.add("extend_session", [this](const BrainCall& call) { return extend(call); });
    brain.add("session_read", [this](const BrainCall& call) { return read(call); });
}

BrainReply SessionActions::start(const BrainCall& call)
{
    const std::string commitmentId = FunctionBody::requireId(call.body, "commitmentId");
    // Without a `device` key the session belongs to the mac; an explicit key must name mac or
    // phone, and a non-string or empty value is refused.
    std::string device = "mac";
    if (call.body.contains("device")) {
        device = JsonRead::string(call.body, "device").value_or("");
        if (device != "mac" && device != "phone") throw ApiError::badField("device");
    }
    const Json* preparation = nullptr;
    // A `preparation` that is null counts as absent; any other non-object value is refused.
    if (call.body.contains("preparation") && !call.body["preparation"].is_null()) {
        preparation = JsonRead::object(call.body, "preparation");
        if (!preparation) throw ApiError::badField("preparation");
    }
    auto commitment = commitments_.find(call.caller.userId, commitmentId);
    if (!commitment) throw ApiError::function(404, "not_found", "No such commitment.");
    // Checked and inserted in the same transaction, so two starts at once
    // give one session and one refusal.
    if (const auto live = sessions_.latestOpen(call.caller.userId))
        throw ApiError::function(409, "session_live", "Another session is still open.", Json{{"sessionId", live->id}});

    SessionStore::Row session;
    session.id = Ids::make();
    session.userId = call.caller.userId;
    session.commitmentId = commitmentId;
    session.state = "active";
    // Only an accountability level of exactly "contract" gives a contract session; every other
    // value, and none, gives guard.
    session.mode = JsonRead::string(commitment->data, "accountabilityLevel") == "contract" ? "contract" : "guard";
    session.ownerDevice = device;
    session.plannedStart = call.nowMs;
    // The preparation's planned length wins over the commitment's, and a bad one in the
    // preparation falls back to the commitment.
    auto minutes = preparation ? positiveMinutes(*preparation, "plannedMinutes") : std::nullopt;
    if (!minutes) minutes = positiveMinutes(commitment->data, "plannedMinutes");
    // Without a length the commitment has no limit, and the session no countdown.
    if (minutes) session.plannedEnd = call.nowMs + *minutes * 60'000;
    // Seeds the running record that later events update: no pauses or recovery actions yet, no
    // override and no time stuck.
    session.data = Json{{"actualStart", call.nowMs}, {"pauses", Json::array()}, {"recoveryActions", Json::array()}, {"emergencyOverride", false},
        {"stuckMs", 0}};
    if (preparation) session.data["preparation"] = *preparation;
    sessions_.insert(session, call.nowMs);

    // Runs after the session row is stored, so a refused start leaves the commitment's status as
    // it was.
    commitment->setStatus("in_progress");
    commitments_.save(*commitment, call.nowMs);
    return {Json{{"sessionId", session.id}}, {}};
}

BrainReply SessionActions::applyEvents(const BrainCall& call)
{
    const std::string sessionId = FunctionBody::requireId(call.body, "sessionId");
    const Json* events = JsonRead::array(call.body, "events");
    // A missing events array, or one over 500 entries, is refused before any entry is read.
    if (!events || events->size() > kMaxEventsPerBatch) throw ApiError::badField("events");
    std::vector<SessionEventLog::EventRow> rows;
    // Every entry is validated before the session is looked up, so malformed input gets 400 even
    // for a session that does not exist.
    for (const auto& raw : *events) rows.push_back(eventRow(raw, sessionId));
    auto session = sessions_.find(call.caller.userId, sessionId);
    if (!session) throw sessionNotFound();
    try {
        return {Json{{"state", events_.apply(*session, rows, call.nowMs)}}, {}};
    } catch (const SessionEventLog::DuplicateEvent& duplicate) {
        throw ApiError::function(409, "duplicate_event", "An event with this id is stored with other content.", Json{{"id", duplicate.id}});
    }
}

BrainReply SessionActions::extend(const BrainCall& call)
{
    const std::string sessionId = FunctionBody::requireId(call.body, "sessionId");
    const auto minutes = JsonRead::integer(call.body, "minutes");
    // Each call adds between 1 and kMaxExtendMinutes minutes.
    if (!minutes || *minutes < 1 || *minutes > kMaxExtendMinutes) throw ApiError::badField("minutes");
    auto session = sessions_.find(call.caller.userId, sessionId);
    if (!session) throw sessionNotFound();
    if (!SessionStates::isRunning(session->state)) throw ApiError::function(409, "not_running", "The session is not running.");
    // A session with no planned end is extended from now, so 30 minutes gives now plus 1,800,000
    // ms; otherwise the minutes are added to the old end.
    session->plannedEnd = session->plannedEnd.value_or(call.nowMs) + *minutes * 60'000;
    // A session that had no planned start gets one, its actual start, or now when that is missing,
    // so it has a window with both ends.
    if (!session->plannedStart) session->plannedStart = JsonRead::integer(session->data, "actualStart").value_or(call.nowMs);
    sessions_.save(*session, call.nowMs);
    return {Json{{"ok", true}, {"plannedEnd", WireTime::iso(*session->plannedEnd)}}, {}};
}

BrainReply SessionActions::read(const BrainCall& call)
{
    const std::string sessionId = FunctionBody::requireId(call.body, "sessionId");
    const Json* input = JsonRead::object(call.body, "momentumInput");
    if (!input) throw ApiError::badField("momentumInput");
    if (call.body.contains("momentum") && !call.body["momentum"].is_null()) {
        const auto momentum = JsonRead::integer(call.body, "momentum");
        // `momentum`, when given and not null, must be an integer from 0 to 100.
        if (!momentum || *momentum < 0 || *momentum > 100) throw ApiError::badField("momentum");
    }
    // Only the caller's own session passes; another user's id is answered the same as an unknown
    // one.
    if (!sessions_.find(call.caller.userId, sessionId)) throw sessionNotFound();
    // The whole request body is stored before any admin-set reply is taken, so overridden reads
    // are recorded too.
    db_.prepare("INSERT INTO session_reads (id, user_id, session_id, body, created_at) VALUES (?, ?, ?, ?, ?)")
        .bindAll({Ids::make(), call.caller.userId, sessionId, call.body.dump(), call.nowMs})
        .run();
    // A reply set through the admin controls stands in for this one.
    if (auto next = readReplies_.take(call.caller.userId)) {
        // A queued error status is thrown with that status, and the queued reply is used only for
        // 200.
        if (next->status != 200) throw ApiError::function(next->status, "server_error", "The session read failed.");
        return {next->reply, {}};
    }

    Json reply = Json::object();
    // The share on context wins when it is a number from 0 to 1, shown as a percentage, so 0.834
    // reads 83%; otherwise a positive active time is shown in rounded minutes.
    if (const auto share = JsonRead::number(*input, "onContextPct"); share && *share >= 0 && *share <= 1) {
        reply["observation"] = "You stayed with the work for " + std::to_string(static_cast<int>(std::lround(*share * 100))) + "% of the session.";
    } else if (const auto active = JsonRead::number(*input, "activeMs"); active && *active > 0) {
        reply["observation"] = "You put " + std::to_string(static_cast<long>(std::lround(*active / 60'000))) + " minutes into the work.";
    }

    // Room in today's plan for dump items nobody has decided on yet.
    const size_t slots = DayPlan::slotsLeft(plan_.rows(call.caller.userId, call.today).size());
    // With the plan full the dump is not read and no dumpRoom is given.
    if (slots > 0) {
        auto dump = db_.prepare("SELECT record FROM day_dumps WHERE user_id = ? AND day_key = ?");
        dump.bindAll({call.caller.userId, call.today});
        if (dump.step()) {
            // Parsed without throwing, so a stored record that does not parse does not fail the
            // read.
            const Json record = Json::parse(dump.text(0), nullptr, false);
            size_t undecided = 0;
            if (const Json* items = JsonRead::array(record, "items")) {
                for (const auto& item : *items) {
                    // An item counts only while it is neither picked nor linked to a commitment.
                    if (JsonRead::boolean(item, "picked") != true && !JsonRead::string(item, "commitmentId")) ++undecided;
                }
            }
            // With 2 undecided items and 1 slot the line reads "2 items from today's list could
            // still take the open slot."
            if (undecided > 0)
                reply["dumpRoom"] = std::to_string(undecided) + (undecided == 1 ? " item" : " items") + " from today's list could still take "
                    + (slots == 1 ? "the open slot." : "one of the " + std::to_string(slots) + " open slots.");
        }
    }

    if (const Json* candidate = JsonRead::object(call.body, "judgedCandidate")) {
        const std::string subject = WorkTypes::normalizedSubject(JsonRead::string(*candidate, "subject").value_or(""));
        const auto minutes = JsonRead::integer(*candidate, "minutes");
        // The subject is compared in its normalized form, so surrounding spaces or capitals find
        // the same work_allows row.
        if (!subject.empty() && minutes && *minutes >= kOfferMinimumMinutes) {
            auto answered = db_.prepare("SELECT 1 FROM work_allows WHERE user_id = ? AND subject = ? LIMIT 1");
            answered.bindAll({call.caller.userId, subject});
            // The offer is made only while no work_allows row exists for that subject.
            if (!answered.step())
                reply["allowOffer"] = Json{{"subject", subject}, {"workType", WorkTypes::forSubject(subject)}, {"reason", "judged"}, {"minutes", *minutes}};
        }
    }
    return {reply, {}};
}
