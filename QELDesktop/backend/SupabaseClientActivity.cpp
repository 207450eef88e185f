// The activity uploads, drift episodes, product events and remote-action
// consumption of SupabaseClient.

#include "backend/RestQuery.h"
#include "backend/RowReplies.h"
#include "backend/SupabaseClient.h"
#include "backend/WireNumber.h"
#include "platform/ISO.h"
#include "platform/LocalTime.h"
#include "platform/StrictJson.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using Client = SupabaseClient;

namespace {

// The query reads minutesFromMidnight through ->>, which yields text. That is why minutes is a
// string and is parsed in fetchMacOpens.
struct MacOpenRow {
    std::optional<std::string> minutes;
};

void from_json(const json& j, MacOpenRow& r) { StrictJson::optional(j, "minutes", r.minutes); }

// ext_id is the conflict target for each user. With merge-duplicates, sending an event again
// updates its row instead of adding a second one, so a batch can be resent row by row without
// duplicates.
const char* const kActivityUpload = "/rest/v1/activity_events?on_conflict=user_id,ext_id";
const char* const kActivitySelect = "select=ext_id,started_at,ended_at,app_bundle,app_name,window_title,idle_ms,doc_title,typing_ms,chars_added";
const char* const kUnknownColumn = "PGRST204";

// True only for an HTTP error with status 400 whose body contains the kUnknownColumn code.
// Transport errors and any other status give false.
bool unknownColumn(const BackendError& error)
{
    const SupaError* supa = supaError(error);
    return supa && supa->kind == SupaError::Kind::http && supa->status == 400 && supa->body.find(kUnknownColumn) != std::string::npos;
}

// An absent optional leaves its key out of the object entirely; it does not write null.
template <typename T>
void putIfPresent(json& j, const char* key, const std::optional<T>& value)
{
    if (value) j[key] = *value;
}

} // namespace

// started_at and ended_at are required, so a row missing either fails the parse.
void from_json(const json& j, Client::ActivityRow& r)
{
    StrictJson::optional(j, "ext_id", r.ext_id);
    StrictJson::required(j, "started_at", r.started_at);
    StrictJson::required(j, "ended_at", r.ended_at);
    StrictJson::optional(j, "app_bundle", r.app_bundle);
    StrictJson::optional(j, "app_name", r.app_name);
    StrictJson::optional(j, "window_title", r.window_title);
    StrictJson::optional(j, "idle_ms", r.idle_ms);
    StrictJson::optional(j, "doc_title", r.doc_title);
    StrictJson::optional(j, "typing_ms", r.typing_ms);
    StrictJson::optional(j, "chars_added", r.chars_added);
}

void from_json(const json& j, Client::DriftRow& r)
{
    StrictJson::required(j, "id", r.id);
    StrictJson::optional(j, "detail", r.detail);
    StrictJson::optional(j, "app_name", r.app_name);
    StrictJson::optional(j, "duration_seconds", r.duration_seconds);
    StrictJson::optional(j, "resolution", r.resolution);
    StrictJson::optional(j, "started_at", r.started_at);
    StrictJson::optional(j, "device", r.device);
}

// The object starts empty and only present fields are added. A DriftInsert holding only app_name
// serialises to an object with that single key. Whether id is present also decides the path in
// insertDriftAttempt.
void to_json(json& j, const Client::DriftInsert& r)
{
    j = json::object();
    putIfPresent(j, "id", r.id);
    putIfPresent(j, "intent_label", r.intent_label);
    putIfPresent(j, "app_bundle", r.app_bundle);
    putIfPresent(j, "app_name", r.app_name);
    putIfPresent(j, "detail", r.detail);
    putIfPresent(j, "trigger_kind", r.trigger_kind);
    putIfPresent(j, "nudge_level", r.nudge_level);
    putIfPresent(j, "started_at", r.started_at);
    putIfPresent(j, "device", r.device);
    putIfPresent(j, "page_kind", r.page_kind);
    putIfPresent(j, "catch_class", r.catch_class);
}

// Shared helper for fire-and-report writes. It builds the request, hands it to run with okCodes,
// and reduces the result to one bool: true when run reports ok.
void Client::send(const std::string& pathAndQuery, const char* method, const std::string& accessToken, HttpHeaders extra, std::optional<std::string> body,
    OkCodes okCodes, std::function<void(bool)> completion)
{
    run(makeRequest(pathAndQuery, method, accessToken, std::move(extra), std::move(body)), std::move(okCodes),
        [completion = std::move(completion)](BytesResult result) { completion(result.ok()); });
}

// ----- Activity -----

void Client::insertEvents(const std::vector<ActivityEvent>& events, const std::string& accessToken, std::function<void(Result<StoredEvents, BackendError>)> completion)
{
    // The whole vector is serialised as one JSON array, so a single event that cannot be written
    // fails the whole batch here.
    auto body = StrictJson::serialise(json(events));
    if (!body) {
        queue_.post([completion = std::move(completion)] { completion(fail(BackendError(SupaError::badResponse()))); });
        return;
    }
    // The events and token are copied into the callback because the row-by-row fallback needs them
    // after this call returns. The weak pointer lets a client that is already destroyed skip the
    // fallback.
    run(makeRequest(kActivityUpload, Method::post, accessToken, {{"Prefer", "return=minimal,resolution=merge-duplicates"}}, std::move(body)), {200, 201, 204},
        [weak = weak_from_this(), events, accessToken, completion = std::move(completion)](BytesResult result) mutable {
            if (result.ok()) {
                StoredEvents outcome;
                // On success, every ext_id in the batch is marked stored and refused stays empty.
                for (const auto& event : events) outcome.stored.insert(event.ext_id);
                return completion(std::move(outcome));
            }
            // A refused batch may hold one bad row; the others still go.
            const SupaError* supa = supaError(result.error());
            auto self = weak.lock();
            // Only a 4xx answer falls back to sending rows one at a time. A 5xx, a transport
            // error, or a client that is gone passes the error on for the whole batch.
            if (self && supa && supa->kind == SupaError::Kind::http && supa->status >= 400 && supa->status <= 499) {
                self->insertOneByOne(events, accessToken, std::move(completion));
                return;
            }
            completion(fail(result.error()));
        });
}

void Client::insertOneByOne(const std::vector<ActivityEvent>& events, const std::string& accessToken, std::function<void(Result<StoredEvents, BackendError>)> completion)
{
    // One Gather is shared by every per-event callback. outstanding counts answers still awaited,
    // outcome collects the ext_ids, and completion runs once, when outstanding drops to zero.
    struct Gather {
        std::size_t outstanding = 0;
        StoredEvents outcome;
        std::function<void(Result<StoredEvents, BackendError>)> completion;
    };
    auto gather = std::make_shared<Gather>();
    gather->completion = std::move(completion);
    auto finishOne = [gather] {
        if (--gather->outstanding == 0) gather->completion(std::move(gather->outcome));
    };
    // Every body is built before any request starts, so outstanding holds the full count first.
    // Counting while sending would let an early answer bring it to zero while events were still
    // unsent.
    std::vector<std::pair<std::string, std::string>> bodies;
    for (const auto& event : events) {
        // An event that cannot be written is never sent: as good as refused.
        if (auto body = StrictJson::serialise(json::array({event}))) {
            bodies.emplace_back(event.ext_id, std::move(*body));
        } else {
            gather->outcome.refused.insert(event.ext_id);
        }
    }
    // If no event could be serialised, every ext_id is already refused. The completion is posted
    // without any request.
    if (bodies.empty()) {
        queue_.post([gather] { gather->completion(std::move(gather->outcome)); });
        return;
    }
    // Example: five events, one of which cannot be serialised. That one is refused, four requests
    // go out, and outstanding starts at 4.
    gather->outstanding = bodies.size();
    for (auto& [extId, body] : bodies) {
        run(makeRequest(kActivityUpload, Method::post, accessToken, {{"Prefer", "return=minimal,resolution=merge-duplicates"}}, std::move(body)), {200, 201, 204},
            [gather, finishOne, extId = extId](BytesResult result) {
                if (result.ok()) {
                    gather->outcome.stored.insert(extId);
                } else if (const SupaError* supa = supaError(result.error()); supa && supa->kind == SupaError::Kind::http && supa->status < 500) {
                    gather->outcome.refused.insert(extId);
                }
                finishOne();
            });
    }
}

void Client::fetchSessionActivity(const std::string& sessionId, const std::string& startISO, const std::string& endISO, const std::string& accessToken,
    std::function<void(std::vector<ActivityRow>)> completion)
{
    // The first try selects the mac device's events by session id, oldest first, up to 500.
    read(std::string("/rest/v1/activity_events?") + kActivitySelect + "&device=eq.mac&session_id=eq." + RestQuery::value(sessionId)
            + "&order=started_at.asc&limit=500",
        accessToken,
        [weak = weak_from_this(), startISO, endISO, accessToken, completion = std::move(completion)](std::optional<std::string> body) mutable {
            auto rows = body ? StrictJson::rows<ActivityRow>(*body) : std::nullopt;
            // Rows are returned only when the reply is readable and not empty. An unreadable or
            // empty reply falls through to a second query by time.
            if (rows && !rows->empty()) return completion(std::move(*rows));
            auto self = weak.lock();
            if (!self) return completion({});
            // The fallback keeps events that overlap the window: started_at before endISO and
            // ended_at after startISO. With a 10:00–11:00 window, an event from 9:50 to 10:05 is
            // kept. One starting at 11:00 is not, because the start must be strictly before the
            // end.
            self->read(std::string("/rest/v1/activity_events?") + kActivitySelect + "&device=eq.mac&started_at=lt." + RestQuery::value(endISO)
                    + "&ended_at=gt." + RestQuery::value(startISO) + "&order=started_at.asc&limit=500",
                accessToken, RowReplies::list(std::move(completion)));
        });
}

// ----- Drift episodes -----

void Client::insertDrift(const DriftInsert& row, const std::string& accessToken, std::function<void(std::optional<std::string>)> completion)
{
    // Starts with retried false, which allows one retry without the newer columns.
    insertDriftAttempt(row, accessToken, false, std::move(completion));
}

void Client::insertDriftAttempt(const DriftInsert& row, const std::string& accessToken, bool retried, std::function<void(std::optional<std::string>)> completion)
{
    auto body = StrictJson::serialise(json::array({row}));
    if (!body) {
        queue_.post([completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    // A row with its own id is inserted once: the same id again is ignored,
    // and its empty answer means the row is stored.
    const bool ownId = row.id.has_value();
    // With its own id the row is sent with on_conflict=id and ignore-duplicates. Without one, the
    // server assigns the id and returns it.
    const std::string path = ownId ? "/rest/v1/drift_events?select=id&on_conflict=id" : "/rest/v1/drift_events?select=id";
    const std::string prefer = ownId ? "return=representation,resolution=ignore-duplicates" : "return=representation";
    run(makeRequest(path, Method::post, accessToken, {{"Prefer", prefer}}, std::move(body)), {200, 201},
        [weak = weak_from_this(), row = DriftInsert(row), accessToken, retried, completion = std::move(completion)](BytesResult result) mutable {
            if (result.ok()) {
                auto rows = StrictJson::rows<RowReplies::IdRow>(result.value());
                if (!rows) return completion(std::nullopt);
                // An empty but readable reply returns the row's own id. For a row without an id,
                // row.id is empty, so the completion then gets nothing.
                if (rows->empty()) return completion(row.id);
                return completion(std::move(rows->front().id));
            }
            auto self = weak.lock();
            // A 400 unknown-column error is retried once without page_kind and catch_class. The
            // retry passes retried as true, so a second such error ends with nothing.
            if (!retried && self && unknownColumn(result.error())) {
                row.page_kind.reset();
                row.catch_class.reset();
                self->insertDriftAttempt(row, accessToken, true, std::move(completion));
                return;
            }
            completion(std::nullopt);
        });
}

void Client::updateDrift(const std::string& id, WallTime endedAt, std::int64_t durationSeconds, std::int64_t nudgeLevel, const std::string& outcome,
    const std::optional<std::string>& rescue, const std::string& accessToken, std::function<void(bool)> completion)
{
    json body = {{"ended_at", ISO::fmt(endedAt)}, {"duration_seconds", durationSeconds}, {"nudge_level", nudgeLevel}, {"resolution", outcome}};
    if (rescue) body["rescue"] = *rescue;
    // retryWithoutRescue is true only when rescue is in the body, so an unknown-column error on a
    // body without rescue is not retried.
    closeDrift(id, body, rescue.has_value(), accessToken, std::move(completion));
}

void Client::closeDrift(const std::string& id, const json& body, bool retryWithoutRescue, const std::string& accessToken, std::function<void(bool)> completion)
{
    auto serialised = StrictJson::serialise(body);
    if (!serialised) {
        queue_.post([completion = std::move(completion)] { completion(false); });
        return;
    }
    run(makeRequest("/rest/v1/drift_events?id=eq." + RestQuery::value(id), Method::patch, accessToken, {{"Prefer", "return=minimal"}}, std::move(serialised)),
        {200, 204}, [weak = weak_from_this(), id, body = json(body), retryWithoutRescue, accessToken, completion = std::move(completion)](BytesResult result) mutable {
            if (result.ok()) return completion(true);
            auto self = weak.lock();
            if (retryWithoutRescue && self && unknownColumn(result.error())) {
                body.erase("rescue");
                self->closeDrift(id, body, false, accessToken, std::move(completion));
                return;
            }
            completion(false);
        });
}

void Client::fetchDrifts(const std::string& sinceISO, const std::string& accessToken, std::function<void(std::vector<DriftRow>)> completion)
{
    // Only closed episodes, with ended_at set, that started at or after sinceISO. Newest first, up
    // to 300.
    read("/rest/v1/drift_events?select=id,detail,app_name,duration_seconds,resolution,started_at,device&ended_at=not.is.null&started_at=gte."
            + RestQuery::value(sinceISO) + "&order=started_at.desc&limit=300",
        accessToken, RowReplies::list(std::move(completion)));
}

// ----- Product events -----

void Client::recordEvent(const std::string& userId, const std::string& name, const json& props, const std::string& accessToken, std::function<void(bool)> completion)
{
    // Props that are not a JSON object are replaced by an empty object. appVersion is then set,
    // overwriting any key of that name in props.
    json withVersion = props.is_object() ? props : json::object();
    withVersion["appVersion"] = ZELKOR_VERSION;
    auto body = StrictJson::serialise(json::array({{{"user_id", userId}, {"name", name}, {"props", withVersion}}}));
    if (!body) {
        queue_.post([completion = std::move(completion)] { completion(false); });
        return;
    }
    send("/rest/v1/events", Method::post, accessToken, {{"Prefer", "return=minimal"}}, std::move(body), {200, 201, 204}, std::move(completion));
}

void Client::recordMacOpened(const std::string& userId, const std::string& dayKey, const std::string& accessToken, std::function<void(bool)> completion)
{
    const WallTime now = clock_.now();
    // offsetSeconds is divided by 60 in integer arithmetic. An offset of 19800 seconds becomes 330
    // minutes, and a part-minute remainder would be dropped.
    const json props = {
        {"dayKey", dayKey},
        {"minutesFromMidnight", LocalTime::minutesFromMidnight(now)},
        {"tzOffsetMinutes", LocalTime::offsetSeconds(now) / 60},
    };
    recordEvent(userId, "mac_opened", props, accessToken, std::move(completion));
}

void Client::fetchMacOpens(const std::string& sinceISO, const std::string& accessToken, std::function<void(std::vector<std::int64_t>)> completion)
{
    // Reads the stored minutesFromMidnight as text for mac_opened events at or after sinceISO,
    // newest first, 14 at most.
    read("/rest/v1/events?select=minutes:props->>minutesFromMidnight&name=eq.mac_opened&at=gte." + RestQuery::value(sinceISO) + "&order=at.desc&limit=14",
        accessToken, [completion = std::move(completion)](std::optional<std::string> body) {
            auto rows = body ? StrictJson::rows<MacOpenRow>(*body) : std::nullopt;
            std::vector<std::int64_t> minutes;
            // An unreadable reply yields an empty list. Rows without minutes, or whose text
            // WireNumber::integer cannot read, are skipped, so the result can be shorter than the
            // rows. "420" becomes 420.
            for (const auto& row : rows.value_or(std::vector<MacOpenRow>{})) {
                if (!row.minutes) continue;
                if (auto value = WireNumber::integer(*row.minutes)) minutes.push_back(*value);
            }
            completion(std::move(minutes));
        });
}

void Client::consumeRemoteAction(const std::string& id, const std::string& result, const std::string& accessToken, std::function<void(bool)> completion)
{
    // Stamps the action as consumed at the client's current time, together with the given result
    // text.
    auto body = StrictJson::serialise(json{{"consumed_at", ISO::fmt(clock_.now())}, {"result", result}});
    if (!body) {
        queue_.post([completion = std::move(completion)] { completion(false); });
        return;
    }
    send("/rest/v1/remote_actions?id=eq." + RestQuery::value(id), Method::patch, accessToken, {{"Prefer", "return=minimal"}}, std::move(body), {200, 204},
        std::move(completion));
}
