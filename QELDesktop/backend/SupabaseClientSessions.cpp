// The session reads, session rules and session events of SupabaseClient.

#include "backend/RestQuery.h"
#include "backend/RowReplies.h"
#include "backend/SupabaseClient.h"
#include "backend/WireNumber.h"
#include "platform/ISO.h"
#include "platform/StrictJson.h"
#include "platform/UnixTime.h"
#include "platform/Utf8Text.h"
#include "platform/WireDevice.h"

#include <nlohmann/json.hpp>
#include <set>

using nlohmann::json;
using Client = SupabaseClient;
using namespace std::chrono;

namespace {

struct SeqRow {
    std::int64_t seq = 0;
};

void from_json(const json& j, SeqRow& r) { StrictJson::required(j, "seq", r.seq); }

} // namespace

void from_json(const json& j, Client::PauseJSON& r)
{
    StrictJson::optional(j, "at", r.at);
    StrictJson::optional(j, "resumedAt", r.resumedAt);
    StrictJson::optional(j, "reason", r.reason);
}

void from_json(const json& j, Client::RecoveryJSON& r) { StrictJson::optional(j, "generatedSuggestion", r.generatedSuggestion); }

void from_json(const json& j, Client::CurrentSession& r)
{
    StrictJson::required(j, "id", r.id);
    StrictJson::optional(j, "commitment_id", r.commitment_id);
    StrictJson::required(j, "state", r.state);
    StrictJson::required(j, "mode", r.mode);
    StrictJson::optional(j, "planned_end", r.planned_end);
    StrictJson::optional(j, "planned_start", r.planned_start);
    StrictJson::optional(j, "actual_start_ms", r.actual_start_ms);
    StrictJson::optional(j, "override", r.override);
    StrictJson::optional(j, "pauses", r.pauses);
    StrictJson::optional(j, "moves", r.moves);
    StrictJson::optional(j, "stuck_ms", r.stuck_ms);
    StrictJson::optional(j, "stuck_at", r.stuck_at);
}

void from_json(const json& j, Client::LiveSession& r)
{
    StrictJson::required(j, "id", r.id);
    StrictJson::optional(j, "commitment_id", r.commitment_id);
    StrictJson::required(j, "state", r.state);
    StrictJson::required(j, "mode", r.mode);
    StrictJson::optional(j, "planned_end", r.planned_end);
    StrictJson::optional(j, "override", r.override);
    StrictJson::optional(j, "owner_device", r.owner_device);
}

void from_json(const json& j, Client::RecentSession& r)
{
    StrictJson::required(j, "id", r.id);
    StrictJson::optional(j, "commitment_id", r.commitment_id);
    StrictJson::required(j, "state", r.state);
    StrictJson::optional(j, "outcome", r.outcome);
    StrictJson::optional(j, "updated_at", r.updated_at);
}

void from_json(const json& j, Client::HistorySession& r)
{
    StrictJson::required(j, "id", r.id);
    StrictJson::required(j, "state", r.state);
    StrictJson::optional(j, "outcome", r.outcome);
    StrictJson::optional(j, "mode", r.mode);
    StrictJson::optional(j, "updated_at", r.updated_at);
    StrictJson::optional(j, "actual_start_ms", r.actual_start_ms);
    StrictJson::optional(j, "actual_end_ms", r.actual_end_ms);
    StrictJson::optional(j, "commitment_id", r.commitment_id);
}

void from_json(const json& j, Client::GrowthSessionRow& r)
{
    StrictJson::required(j, "state", r.state);
    StrictJson::optional(j, "actual_start_ms", r.actual_start_ms);
}

void from_json(const json& j, Client::PickupSessionRow& r)
{
    StrictJson::optional(j, "commitment_id", r.commitment_id);
    StrictJson::required(j, "state", r.state);
    StrictJson::optional(j, "actual_end_ms", r.actual_end_ms);
    StrictJson::optional(j, "updated_at", r.updated_at);
    StrictJson::optional(j, "moves", r.moves);
}

void from_json(const json& j, Client::PickupCommitmentRow& r)
{
    StrictJson::required(j, "id", r.id);
    StrictJson::optional(j, "status", r.status);
    StrictJson::optional(j, "title", r.title);
    StrictJson::optional(j, "outcome", r.outcome);
    StrictJson::optional(j, "first_action", r.first_action);
    StrictJson::optional(j, "moves", r.moves);
}

void from_json(const json& j, Client::SessionContext& r)
{
    StrictJson::optional(j, "session_id", r.session_id);
    StrictJson::optional(j, "restrict_list", r.restrict_list);
    StrictJson::optional(j, "allow_list", r.allow_list);
    StrictJson::optional(j, "allow_terms", r.allow_terms);
    StrictJson::optional(j, "block_copy", r.block_copy);
    StrictJson::optional(j, "topic_sites", r.topic_sites);
}

void from_json(const json& j, Client::LatestEvent& r)
{
    StrictJson::optional(j, "device", r.device);
    StrictJson::optional(j, "type", r.type);
    StrictJson::optional(j, "at", r.at);
}

void from_json(const json& j, Client::SpanEvent& r)
{
    StrictJson::optional(j, "type", r.type);
    StrictJson::optional(j, "ms", r.ms);
}

namespace {

// Filter fragment for sessions that have finished, shared by the recent, history and pickup reads;
// fetchFirstSessionRead writes its own narrower set without missed.
const char* const kFinishedStates = "state=in.(completed,progressed,abandoned,missed)";
// Shared by fetchLiveSession and checkLiveSession so both pick the same row: the newest by
// updated_at among running states in guard or contract mode. Unlike fetchCurrentSession, it leaves
// out preparing, ready and starting.
const char* const kLiveSessionRead = "/rest/v1/sessions?select=id,commitment_id,state,mode,planned_end,owner_device,override:data->emergencyOverride"
                                     "&state=in.(active,possible_drift,drift_confirmed,stuck,recovering,paused,interrupted)&mode=in.(guard,contract)"
                                     "&order=updated_at.desc&limit=1";

// Builds an ended record from one finished session, or nothing when the row has no non-empty
// commitment_id or no usable end time. The end time comes from actual_end_ms, decoded by
// WireNumber::decimal, and only otherwise from updated_at parsed by ISO::date. So an undecodable
// actual_end_ms still falls back to updated_at.
std::optional<PickupAsk::Ended> endedFrom(const Client::PickupSessionRow& row)
{
    if (!row.commitment_id || row.commitment_id->empty()) return std::nullopt;
    std::optional<WallTime> endedAt;
    if (row.actual_end_ms) {
        if (auto ms = WireNumber::decimal(*row.actual_end_ms)) endedAt = UnixTime::fromMilliseconds(*ms);
    }
    if (!endedAt && row.updated_at) endedAt = ISO::date(*row.updated_at);
    if (!endedAt) return std::nullopt;
    std::optional<std::string> rightNow;
    // A missing moves array means no suggestion. Each later non-empty trimmed suggestion replaces
    // the earlier one, so suggestions " a ", "", "b " leave rightNow as "b".
    for (const auto& action : row.moves.value_or(std::vector<Client::RecoveryJSON>{})) {
        if (!action.generatedSuggestion) continue;
        std::string suggestion = Utf8Text::trimmed(*action.generatedSuggestion);
        if (!suggestion.empty()) rightNow = std::move(suggestion);
    }
    return PickupAsk::Ended{*row.commitment_id, row.state, *endedAt, std::move(rightNow)};
}

// The label prefers a non-empty outcome, then the title, then an empty string. An empty
// first_action leaves firstAction unset rather than empty.
PickupAsk::Commitment pickupCommitmentFrom(const Client::PickupCommitmentRow& row)
{
    PickupAsk::Commitment out;
    out.id = row.id;
    out.status = row.status;
    if (row.outcome && !row.outcome->empty()) {
        out.label = *row.outcome;
    } else {
        out.label = row.title.value_or("");
    }
    if (row.first_action && !row.first_action->empty()) out.firstAction = row.first_action;
    out.moves = MoveLoop::parse(row.moves);
    return out;
}

// The first row's value under `key` (strictly of type T in every row),
// when there is one.
template <typename T>
std::optional<T> firstValue(const std::optional<std::string>& body, const char* key)
{
    // A missing body, a body that is not a row array, or zero rows all give nothing.
    auto rows = body ? StrictJson::rows<json>(*body) : std::nullopt;
    if (!rows || rows->empty()) return std::nullopt;
    try {
        std::vector<std::optional<T>> values(rows->size());
        for (size_t i = 0; i < rows->size(); ++i) StrictJson::optional((*rows)[i], key, values[i]);
        return values.front();
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// A value of the user's profile row: `absent` when the row or the value is
// missing, nothing when the read failed or the value is of another type.
template <typename T>
std::optional<T> profileValue(const std::optional<std::string>& body, const char* key, T absent)
{
    // For example, a floor read that returns [] gives the supplied absent value, while an
    // unparsable body gives nothing.
    auto rows = body ? StrictJson::rows<json>(*body) : std::nullopt;
    if (!rows) return std::nullopt;
    if (rows->empty()) return absent;
    try {
        std::optional<T> value;
        StrictJson::optional(rows->front(), key, value);
        return value.value_or(absent);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

} // namespace

// ----- Session reads -----

void Client::fetchCurrentSession(const std::string& accessToken, std::function<void(std::optional<CurrentSession>)> completion)
{
    // Reads the newest session in any preparing or running state, in any mode, with its JSON data
    // fields aliased to the CurrentSession keys; limit=1 keeps one row.
    read("/rest/v1/sessions?select=id,commitment_id,state,mode,planned_end,planned_start,actual_start_ms:data->>actualStart,"
         "override:data->emergencyOverride,pauses:data->pauses,moves:data->recoveryActions,stuck_ms:data->>stuckMs,stuck_at:data->>stuckAt"
         "&state=in.(preparing,ready,starting,active,possible_drift,drift_confirmed,stuck,recovering,paused,interrupted)&order=updated_at.desc&limit=1",
        accessToken, RowReplies::first(std::move(completion)));
}

void Client::fetchLiveSession(const std::string& accessToken, std::function<void(std::optional<LiveSession>)> completion)
{
    read(kLiveSessionRead, accessToken, RowReplies::first(std::move(completion)));
}

void Client::checkLiveSession(const std::string& accessToken, std::function<void(std::optional<std::optional<LiveSession>>)> completion)
{
    // The outer optional is empty when the read failed or the body is not rows. The inner one is
    // empty when the read worked but no live session exists, which fetchLiveSession cannot tell
    // apart.
    read(kLiveSessionRead, accessToken, [completion = std::move(completion)](std::optional<std::string> body) {
        auto rows = body ? StrictJson::rows<LiveSession>(*body) : std::nullopt;
        if (!rows) return completion(std::nullopt);
        completion(rows->empty() ? std::optional<LiveSession>() : std::move(rows->front()));
    });
}

void Client::fetchRecentSessions(const std::string& accessToken, std::function<void(std::vector<RecentSession>)> completion)
{
    // Only the four newest finished sessions, newest first.
    read(std::string("/rest/v1/sessions?select=id,commitment_id,state,outcome:data->>outcome,updated_at&") + kFinishedStates
            + "&order=updated_at.desc&limit=4",
        accessToken, RowReplies::list(std::move(completion)));
}

void Client::fetchSessionHistory(const std::string& sinceISO, const std::string& accessToken, std::function<void(std::vector<HistorySession>)> completion)
{
    // Same query as readSessionHistory; RowReplies::orEmpty adapts its Rows reply to the plain
    // vector callback.
    readSessionHistory(sinceISO, accessToken, RowReplies::orEmpty(std::move(completion)));
}

void Client::readSessionHistory(const std::string& sinceISO, const std::string& accessToken, std::function<void(Rows<HistorySession>)> completion)
{
    // Finished sessions updated at or after sinceISO, newest first, at most 300, with start and
    // end times taken from the data JSON.
    read(std::string("/rest/v1/sessions?select=id,state,outcome:data->>outcome,mode,updated_at,actual_start_ms:data->>actualStart,"
                     "actual_end_ms:data->>actualEnd,commitment_id&")
            + kFinishedStates + "&updated_at=gte." + RestQuery::value(sinceISO) + "&order=updated_at.desc&limit=300",
        accessToken, RowReplies::maybeList(std::move(completion)));
}

void Client::fetchFirstSessionRead(const std::string& accessToken, std::function<void(FirstSession::Read)> completion)
{
    // Counts only completed, progressed or abandoned sessions that have an actualStart, so missed
    // sessions never count. A failed read gives unknown, no rows gives never, and any row gives
    // ran.
    read("/rest/v1/sessions?select=id&state=in.(completed,progressed,abandoned)&data->>actualStart=not.is.null&limit=1", accessToken,
        [completion = std::move(completion)](std::optional<std::string> body) {
            auto rows = body ? StrictJson::rows<RowReplies::IdRow>(*body) : std::nullopt;
            if (!rows) return completion(FirstSession::Read::unknown);
            completion(rows->empty() ? FirstSession::Read::never : FirstSession::Read::ran);
        });
}

void Client::fetchGrowthSessions(const std::string& accessToken, std::function<void(Rows<GrowthSessionRow>)> completion)
{
    // No state filter; up to 2000 sessions of any state with their start times.
    read("/rest/v1/sessions?select=state,actual_start_ms:data->>actualStart&limit=2000", accessToken, RowReplies::maybeList(std::move(completion)));
}

void Client::fetchGrowthFloor(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<double>)> completion)
{
    // A profile with no row or no growthFloor value gives 0.0.
    read("/rest/v1/profiles?select=floor:app_state->growthFloor&id=eq." + RestQuery::value(userId), accessToken,
        [completion = std::move(completion)](std::optional<std::string> body) { completion(profileValue<double>(body, "floor", 0.0)); });
}

void Client::fetchAmbientBg(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<bool>)> completion)
{
    // A profile with no row or no ambientBg value gives true.
    read("/rest/v1/profiles?select=ambient:app_state->ambientBg&id=eq." + RestQuery::value(userId), accessToken,
        [completion = std::move(completion)](std::optional<std::string> body) { completion(profileValue<bool>(body, "ambient", true)); });
}

void Client::fetchPickupFacts(const std::string& sinceISO, const std::vector<std::string>& alsoIds, const std::string& accessToken,
    std::function<void(std::optional<std::vector<PickupAsk::Ended>>, std::optional<std::map<std::string, PickupAsk::Commitment>>)> completion)
{
    // Runs two reads in a chain. The first gets up to 50 finished sessions since sinceISO. The
    // second gets the commitments for those sessions plus alsoIds. Either failure reports nothing
    // for both halves.
    read("/rest/v1/sessions?select=commitment_id,state,actual_end_ms:data->>actualEnd,updated_at,moves:data->recoveryActions&" + std::string(kFinishedStates)
            + "&updated_at=gte." + RestQuery::value(sinceISO) + "&order=updated_at.desc&limit=50",
        accessToken,
        [weak = weak_from_this(), alsoIds, accessToken, completion = std::move(completion)](std::optional<std::string> body) mutable {
            // The client is held weakly. If it is gone when the first reply arrives, no second
            // read is made and both results are empty.
            auto self = weak.lock();
            auto rows = body ? StrictJson::rows<PickupSessionRow>(*body) : std::nullopt;
            if (!self || !rows) return completion(std::nullopt, std::nullopt);
            std::vector<PickupAsk::Ended> ended;
            for (const auto& row : *rows) {
                if (auto record = endedFrom(row)) ended.push_back(std::move(*record));
            }
            // The set merges alsoIds with the ended sessions' commitment ids and drops duplicates,
            // so each commitment is asked for once.
            std::set<std::string> ids(alsoIds.begin(), alsoIds.end());
            for (const auto& record : ended) ids.insert(record.commitmentId);
            // Nothing to look up: the ended records are returned with an empty map and no second
            // request is made.
            if (ids.empty()) return completion(std::move(ended), std::map<std::string, PickupAsk::Commitment>{});
            self->read("/rest/v1/commitments?select=id,status,title:data->>title,outcome:data->>outcomeStatement,first_action:data->>firstAction,moves&id=in.("
                    + RestQuery::list(std::vector<std::string>(ids.begin(), ids.end())) + ")",
                accessToken, [ended = std::move(ended), completion = std::move(completion)](std::optional<std::string> body) mutable {
                    auto rows = body ? StrictJson::rows<PickupCommitmentRow>(*body) : std::nullopt;
                    // A failed commitments read also drops the ended records already built.
                    if (!rows) return completion(std::nullopt, std::nullopt);
                    std::map<std::string, PickupAsk::Commitment> commitments;
                    // Ids that were asked for but not returned are simply absent from the map.
                    for (const auto& row : *rows) commitments[row.id] = pickupCommitmentFrom(row);
                    completion(std::move(ended), std::move(commitments));
                });
        });
}

// ----- Session rules -----

void Client::fetchSessionContext(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<SessionContext>)> completion)
{
    // The user's session_context row, with every column requested.
    read("/rest/v1/session_context?select=*&user_id=eq." + RestQuery::value(userId), accessToken, RowReplies::first(std::move(completion)));
}

void Client::fetchProfileList(const std::string& select, const std::string& userId, const std::string& accessToken,
    std::function<void(std::optional<std::vector<std::string>>)> completion)
{
    // The alias is the text before the first colon. For example,
    // "restrict:app_state->sessionRestrict" gives "restrict". A select with no colon uses the
    // whole string.
    const std::string alias = select.substr(0, select.find(':'));
    read("/rest/v1/profiles?select=" + select + "&id=eq." + RestQuery::value(userId), accessToken,
        [alias, completion = std::move(completion)](std::optional<std::string> body) {
            if (!body) return completion(std::nullopt); // a failed read tells the caller to keep what it has
            // A missing row, a missing value, a wrongly typed value or an unparsable body all
            // become an empty list. Only a read with no body at all keeps the caller's list.
            completion(firstValue<std::vector<std::string>>(body, alias.c_str()).value_or(std::vector<std::string>{}));
        });
}

void Client::fetchSessionRestrict(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<std::vector<std::string>>)> completion)
{
    // The "restrict" alias is the key firstValue looks up in the reply.
    fetchProfileList("restrict:app_state->sessionRestrict", userId, accessToken, std::move(completion));
}

void Client::fetchSessionAllow(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<std::vector<std::string>>)> completion)
{
    // The "allow" alias is the key firstValue looks up in the reply.
    fetchProfileList("allow:app_state->sessionAllow", userId, accessToken, std::move(completion));
}

void Client::fetchSessionAllowTerms(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<std::vector<std::string>>)> completion)
{
    // The "terms" alias is the key firstValue looks up in the reply.
    fetchProfileList("terms:app_state->sessionAllowTerms", userId, accessToken, std::move(completion));
}

void Client::fetchSessionBlockCopy(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<std::string>)> completion)
{
    // ->> asks for the value as text. A missing row or value gives an empty string, and only a
    // read with no body gives nothing.
    read("/rest/v1/profiles?select=copy:app_state->>sessionBlockCopy&id=eq." + RestQuery::value(userId), accessToken,
        [completion = std::move(completion)](std::optional<std::string> body) {
            if (!body) return completion(std::nullopt);
            completion(firstValue<std::string>(body, "copy").value_or(""));
        });
}

// ----- Session events -----

void Client::fetchLatestSessionEvent(const std::string& sessionId, const std::string& accessToken, std::function<void(std::optional<LatestEvent>)> completion)
{
    // Ordering by at, then by seq, settles ties between events with the same timestamp in favour
    // of the highest sequence number.
    read("/rest/v1/session_events?select=device,type:event->>type,at&session_id=eq." + RestQuery::value(sessionId) + "&order=at.desc,seq.desc&limit=1",
        accessToken, RowReplies::first(std::move(completion)));
}

void Client::fetchMaxMacSeq(const std::string& sessionId, const std::string& accessToken, std::function<void(std::optional<std::int64_t>)> completion)
{
    // Only rows whose device is mac are counted, newest seq first, so the reply is that device's
    // highest number.
    read("/rest/v1/session_events?select=seq&session_id=eq." + RestQuery::value(sessionId) + "&device=eq.mac&order=seq.desc&limit=1", accessToken,
        [completion = std::move(completion)](std::optional<std::string> body) {
            // A failed read must not pass for "no events yet": numbering
            // from 0 again would reuse sequence numbers.
            auto rows = body ? StrictJson::rows<SeqRow>(*body) : std::nullopt;
            if (!rows) return completion(std::nullopt);
            // No rows at all means 0, the value used for a session with no mac events yet.
            completion(rows->empty() ? 0 : rows->front().seq);
        });
}

// Sums the stuck time in events that are in time order. A report_stuck opens a span only when none
// is open, so repeats are ignored. Any closing type ends the open span and adds its length. Events
// with no type, no ms or an undecodable ms are skipped. Example: report_stuck at 1000,
// report_stuck at 1500, context_resumed at 4000 and report_stuck at 5000 give totalMs 3000 and
// openSince at 5000.
Client::StuckSpan Client::stuckSpan(const std::vector<SpanEvent>& events)
{
    static const std::set<std::string> kClosing = {"context_resumed", "end_session", "abandon", "interrupt", "sync_failed", "recovery_failed"};
    double total = 0;
    std::optional<double> openStart;
    for (const SpanEvent& event : events) {
        const auto ms = event.ms ? WireNumber::decimal(*event.ms) : std::nullopt;
        if (!ms || !event.type) continue;
        if (*event.type == "report_stuck") {
            if (!openStart) openStart = *ms;
        } else if (kClosing.count(*event.type) && openStart) {
            // Clamped at zero so a closing event stamped before its opening one adds nothing.
            total += std::max(0.0, *ms - *openStart);
            openStart.reset();
        }
    }
    StuckSpan span;
    span.totalMs = total;
    if (openStart) span.openSince = UnixTime::fromMilliseconds(*openStart);
    return span;
}

void Client::fetchStuckSpan(const std::string& sessionId, const std::string& accessToken, std::function<void(std::optional<StuckSpan>)> completion)
{
    // ms is the event's at value, read as text. Rows come oldest first because stuckSpan depends
    // on order, and only the first 200 are read.
    read("/rest/v1/session_events?select=type:event->>type,ms:event->>at&session_id=eq." + RestQuery::value(sessionId) + "&order=at.asc,seq.asc&limit=200",
        accessToken, [completion = std::move(completion)](std::optional<std::string> body) {
            auto rows = body ? StrictJson::rows<SpanEvent>(*body) : std::nullopt;
            if (!rows) return completion(std::nullopt);
            completion(stuckSpan(*rows));
        });
}

// Inserts one event row tagged with the desktop device. The seq comes from the caller, and
// completion gets true only for status 200, 201 or 204.
void Client::insertSessionEvent(const std::string& id, const std::string& sessionId, std::int64_t seq, const json& event, std::int64_t atMs,
    const std::string& accessToken, std::function<void(bool)> completion)
{
    // at is formatted as ISO text from atMs, taken as milliseconds since the Unix epoch.
    const json row = {
        {"id", id},
        {"session_id", sessionId},
        {"seq", seq},
        {"device", WireDevice::kDesktop},
        {"event", event},
        {"at", ISO::fmt(WallTime(milliseconds(atMs)))},
    };
    // The row is sent as a one-element array.
    auto body = StrictJson::serialise(json::array({row}));
    if (!body) {
        // When serialising fails, no request is made and false is delivered through queue_ rather
        // than called directly.
        queue_.post([completion = std::move(completion)] { completion(false); });
        return;
    }
    // return=minimal asks the server not to send back the inserted row; only the status matters
    // here.
    run(makeRequest("/rest/v1/session_events", Method::post, accessToken, {{"Prefer", "return=minimal"}}, std::move(body)), {200, 201, 204},
        [completion = std::move(completion)](BytesResult result) { completion(result.ok()); });
}
