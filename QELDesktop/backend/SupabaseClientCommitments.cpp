// The commitment reads, writes and steps of SupabaseClient.

#include "backend/RestQuery.h"
#include "backend/RowReplies.h"
#include "backend/SupabaseClient.h"
#include "backend/WireNumber.h"
#include "platform/ISO.h"
#include "platform/StrictJson.h"
#include "platform/Utf8Text.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using Client = SupabaseClient;

namespace {

// The face read's raw row.
struct CommitmentLabelRow {
    std::optional<std::string> outcome;
    std::optional<std::string> title;
    std::optional<std::string> witness;
    // seriesIndex and seriesOf come through ->> as text; faceFrom parses them into integers.
    std::optional<std::string> seriesIndex;
    std::optional<std::string> seriesOf;
};

// fetchMoves' row.
struct MovesRow {
    // moves is selected whole, not through ->>, so it arrives as a list of MoveLoop::Row. An
    // absent column stays empty for MoveLoop::parse.
    std::optional<std::vector<MoveLoop::Row>> moves;
    std::optional<std::string> updated_at;
};

void from_json(const json& j, CommitmentLabelRow& r)
{
    StrictJson::optional(j, "outcome", r.outcome);
    StrictJson::optional(j, "title", r.title);
    StrictJson::optional(j, "witness", r.witness);
    StrictJson::optional(j, "seriesIndex", r.seriesIndex);
    StrictJson::optional(j, "seriesOf", r.seriesOf);
}

void from_json(const json& j, MovesRow& r)
{
    StrictJson::optional(j, "moves", r.moves);
    StrictJson::optional(j, "updated_at", r.updated_at);
}

} // namespace

// Only id is required. The other columns come through ->> as text, while apps and sites are JSON
// lists of strings.
void from_json(const json& j, Client::CommitmentRow& r)
{
    StrictJson::optional(j, "evaporated", r.evaporated);
    StrictJson::required(j, "id", r.id);
    StrictJson::optional(j, "title", r.title);
    StrictJson::optional(j, "outcome", r.outcome);
    StrictJson::optional(j, "dod", r.dod);
    StrictJson::optional(j, "level", r.level);
    StrictJson::optional(j, "witness", r.witness);
    StrictJson::optional(j, "status", r.status);
    StrictJson::optional(j, "priority", r.priority);
    StrictJson::optional(j, "updated_at", r.updated_at);
    StrictJson::optional(j, "minimum", r.minimum);
    StrictJson::optional(j, "first_action", r.first_action);
    StrictJson::optional(j, "minutes", r.minutes);
    StrictJson::optional(j, "apps", r.apps);
    StrictJson::optional(j, "sites", r.sites);
    StrictJson::optional(j, "planOrder", r.planOrder);
    StrictJson::optional(j, "plannedDate", r.plannedDate);
    StrictJson::optional(j, "createdAt", r.createdAt);
}

void from_json(const json& j, Client::OpenCommitment& r)
{
    StrictJson::required(j, "id", r.id);
    StrictJson::optional(j, "title", r.title);
    StrictJson::optional(j, "outcome", r.outcome);
    StrictJson::optional(j, "level", r.level);
    StrictJson::optional(j, "plannedAt", r.plannedAt);
    StrictJson::optional(j, "dod", r.dod);
    StrictJson::optional(j, "first_action", r.first_action);
    StrictJson::optional(j, "witness", r.witness);
    StrictJson::optional(j, "minutes", r.minutes);
    StrictJson::optional(j, "status", r.status);
    StrictJson::optional(j, "planOrder", r.planOrder);
    StrictJson::optional(j, "plannedDate", r.plannedDate);
    StrictJson::optional(j, "createdAt", r.createdAt);
}

// No id is read here: fetchCommitmentDetail already filters by id and reads at most one row.
void from_json(const json& j, Client::CommitmentDetail& r)
{
    StrictJson::optional(j, "outcome", r.outcome);
    StrictJson::optional(j, "title", r.title);
    StrictJson::optional(j, "dod", r.dod);
    StrictJson::optional(j, "first_action", r.first_action);
    StrictJson::optional(j, "level", r.level);
    StrictJson::optional(j, "witness", r.witness);
    StrictJson::optional(j, "apps", r.apps);
    StrictJson::optional(j, "sites", r.sites);
    StrictJson::optional(j, "require_evidence", r.require_evidence);
    StrictJson::optional(j, "minimum", r.minimum);
    StrictJson::optional(j, "blockers", r.blockers);
    StrictJson::optional(j, "distractions", r.distractions);
    StrictJson::optional(j, "planned_minutes", r.planned_minutes);
    StrictJson::optional(j, "moves", r.moves);
}

void from_json(const json& j, Client::CommitmentTitle& r)
{
    StrictJson::required(j, "id", r.id);
    StrictJson::optional(j, "title", r.title);
    StrictJson::optional(j, "outcome", r.outcome);
}

void from_json(const json& j, Client::EvaporatedRow& r)
{
    StrictJson::required(j, "id", r.id);
    StrictJson::optional(j, "title", r.title);
    StrictJson::optional(j, "outcome", r.outcome);
    StrictJson::optional(j, "evaporated_at", r.evaporated_at);
}

void from_json(const json& j, Client::SetAsideRow& r)
{
    StrictJson::required(j, "id", r.id);
    StrictJson::optional(j, "title", r.title);
    StrictJson::optional(j, "outcome", r.outcome);
    StrictJson::optional(j, "planned_date", r.planned_date);
}

// status is optional, so a row whose status is absent still parses.
void from_json(const json& j, Client::CommitmentStatusRow& r) { StrictJson::optional(j, "status", r.status); }

namespace {

// Two absent values are equal and one absent value is unequal. Two present values are compared
// with Utf8Text::canonicallyEqual rather than byte by byte.
bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    if (!a || !b) return !a && !b;
    return Utf8Text::canonicallyEqual(*a, *b);
}

// Lists are equal only when their lengths match and each pair, in order, is canonically equal.
// ["a","b"] and ["b","a"] differ.
bool sameList(const std::optional<std::vector<std::string>>& a, const std::optional<std::vector<std::string>>& b)
{
    if (!a || !b) return !a && !b;
    if (a->size() != b->size()) return false;
    for (size_t i = 0; i < a->size(); ++i) {
        if (!Utf8Text::canonicallyEqual((*a)[i], (*b)[i])) return false;
    }
    return true;
}

// Trims the text and treats an all-blank result as absent. "  " gives nothing, and " x " gives the
// text Utf8Text::trimmed returns.
std::optional<std::string> trimmedOrNothing(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    std::string out = Utf8Text::trimmed(*text);
    if (out.empty()) return std::nullopt;
    return out;
}

// The label prefers a non-empty outcome, then any title (even an empty one), then the fixed
// fallback. Outcome "" with title "Run" gives "Run"; neither present gives "your commitment".
Client::CommitmentFace faceFrom(const CommitmentLabelRow& row)
{
    Client::CommitmentFace face;
    if (row.outcome && !row.outcome->empty()) {
        face.label = *row.outcome;
    } else if (row.title) {
        face.label = *row.title;
    } else {
        face.label = "your commitment";
    }
    face.handle = trimmedOrNothing(row.title);
    face.witness = trimmedOrNothing(row.witness);
    // Series numbers are set only as a pair. Both texts must be present and both must parse, so
    // "3" with "abc" leaves both unset.
    if (row.seriesIndex && row.seriesOf) {
        const auto index = WireNumber::integer(*row.seriesIndex);
        const auto of = WireNumber::integer(*row.seriesOf);
        if (index && of) {
            face.seriesIndex = index;
            face.seriesOf = of;
        }
    }
    return face;
}

const char* const kCommitments = "/rest/v1/commitments";

} // namespace

// Field-by-field equality using the text and list helpers above, so canonically equal strings
// compare equal even if their bytes differ.
bool Client::CommitmentRow::operator==(const CommitmentRow& o) const
{
    return sameText(evaporated, o.evaporated) && Utf8Text::canonicallyEqual(id, o.id) && sameText(title, o.title) && sameText(outcome, o.outcome)
        && sameText(dod, o.dod) && sameText(level, o.level) && sameText(witness, o.witness) && sameText(status, o.status)
        && sameText(priority, o.priority) && sameText(updated_at, o.updated_at) && sameText(minimum, o.minimum)
        && sameText(first_action, o.first_action) && sameText(minutes, o.minutes) && sameList(apps, o.apps) && sameList(sites, o.sites)
        && sameText(planOrder, o.planOrder) && sameText(plannedDate, o.plannedDate) && sameText(createdAt, o.createdAt);
}

// ----- Reads -----

void Client::fetchAllCommitments(const std::string& accessToken, std::function<void(std::vector<CommitmentRow>)> completion)
{
    // Same read as readAllCommitments; RowReplies::orEmpty turns its Rows answer into a plain
    // vector.
    readAllCommitments(accessToken, RowReplies::orEmpty(std::move(completion)));
}

void Client::readAllCommitments(const std::string& accessToken, std::function<void(Rows<CommitmentRow>)> completion)
{
    // Each JSON field of data is flattened into a named column, ordered by priority, then newest
    // update, up to 200 rows.
    read(std::string(kCommitments)
            + "?select=id,title:data->>title,outcome:data->>outcomeStatement,dod:data->>definitionOfDone,level:data->>accountabilityLevel,"
              "witness:data->contract->>witnessName,evaporated:data->>evaporatedAt,status,priority,updated_at,minimum:data->>minimumProgress,"
              "first_action:data->>firstAction,minutes:data->>plannedMinutes,apps:data->expectedApps,sites:data->expectedWebsites,"
              "planOrder:data->>planOrder,plannedDate:data->>plannedDate,createdAt:data->>createdAt&order=priority.asc,updated_at.desc&limit=200",
        accessToken, RowReplies::maybeList(std::move(completion)));
}

void Client::fetchOpenCommitments(const std::string& accessToken, std::function<void(std::vector<OpenCommitment>)> completion)
{
    // Only commitments in one of the listed statuses, up to 12, in the same order as the full
    // read.
    read(std::string(kCommitments)
            + "?select=id,title:data->>title,outcome:data->>outcomeStatement,level:data->>accountabilityLevel,plannedAt:data->>plannedAt,"
              "dod:data->>definitionOfDone,first_action:data->>firstAction,witness:data->contract->>witnessName,minutes:data->>plannedMinutes,status,"
              "planOrder:data->>planOrder,plannedDate:data->>plannedDate,createdAt:data->>createdAt"
              "&status=in.(draft,scheduled,ready,in_progress,progressed)&order=priority.asc,updated_at.desc&limit=12",
        accessToken, RowReplies::list(std::move(completion)));
}

void Client::fetchCommitmentDetail(const std::string& id, const std::string& accessToken, std::function<void(CommitmentLookup)> completion)
{
    read(std::string(kCommitments)
            + "?select=outcome:data->>outcomeStatement,title:data->>title,dod:data->>definitionOfDone,first_action:data->>firstAction,"
              "level:data->>accountabilityLevel,witness:data->contract->>witnessName,apps:data->expectedApps,sites:data->expectedWebsites,"
              "require_evidence:data->contract->>requireEvidence,minimum:data->>minimumProgress,blockers:data->likelyBlockers,"
              "distractions:data->knownDistractions,planned_minutes:data->>plannedMinutes,moves&id=eq."
            + RestQuery::value(id) + "&limit=1",
        accessToken, [completion = std::move(completion)](std::optional<std::string> body) {
            // Only a readable empty answer says the row is gone; an answer
            // that cannot be read says nothing about the row.
            auto rows = body ? StrictJson::rows<CommitmentDetail>(*body) : std::nullopt;
            // An unreadable answer, or no answer at all, is reported as unavailable rather than
            // deleted.
            if (!rows) return completion(CommitmentLookup{CommitmentLookup::Kind::unavailable, std::nullopt});
            if (rows->empty()) return completion(CommitmentLookup{CommitmentLookup::Kind::deleted, std::nullopt});
            completion(CommitmentLookup{CommitmentLookup::Kind::found, std::move(rows->front())});
        });
}

void Client::fetchCommitmentFace(const std::string& id, const std::string& accessToken, std::function<void(std::optional<CommitmentFace>)> completion)
{
    read(std::string(kCommitments)
            + "?select=outcome:data->>outcomeStatement,title:data->>title,witness:data->contract->>witnessName,seriesIndex:data->>seriesIndex,"
              "seriesOf:data->>seriesOf&id=eq."
            + RestQuery::value(id) + "&limit=1",
        accessToken, [completion = std::move(completion)](std::optional<std::string> body) {
            auto rows = body ? StrictJson::rows<CommitmentLabelRow>(*body) : std::nullopt;
            // Unlike the detail read, no row and an unreadable answer both give nothing here.
            if (!rows || rows->empty()) return completion(std::nullopt);
            completion(faceFrom(rows->front()));
        });
}

void Client::fetchCommitmentTitles(const std::vector<std::string>& ids, const std::string& accessToken,
    std::function<void(std::optional<std::map<std::string, std::string>>)> completion)
{
    // An empty id list is answered at once with an empty map, synchronously and not through
    // queue_, so the completion runs inside this call.
    if (ids.empty()) {
        completion(std::map<std::string, std::string>{});
        return;
    }
    // One query for every id. Ids with no matching row are simply missing from the map.
    read(std::string(kCommitments) + "?select=id,title:data->>title,outcome:data->>outcomeStatement&id=in.(" + RestQuery::list(ids) + ")", accessToken,
        [completion = std::move(completion)](std::optional<std::string> body) {
            auto rows = body ? StrictJson::rows<CommitmentTitle>(*body) : std::nullopt;
            if (!rows) return completion(std::nullopt);
            std::map<std::string, std::string> names;
            for (const CommitmentTitle& row : *rows) {
                // The name prefers a non-empty outcome, then the title, even when empty, then
                // "Commitment". If the reply holds an id twice, the later row wins.
                if (row.outcome && !row.outcome->empty()) {
                    names[row.id] = *row.outcome;
                } else {
                    names[row.id] = row.title.value_or("Commitment");
                }
            }
            completion(std::move(names));
        });
}

void Client::fetchEvaporated(const std::string& sinceISO, const std::string& accessToken, std::function<void(std::vector<EvaporatedRow>)> completion)
{
    readEvaporated(sinceISO, accessToken, RowReplies::orEmpty(std::move(completion)));
}

void Client::readEvaporated(const std::string& sinceISO, const std::string& accessToken, std::function<void(Rows<EvaporatedRow>)> completion)
{
    // Archived commitments with an evaporatedAt, updated at or after sinceISO, newest first, up to
    // 200.
    read(std::string(kCommitments)
            + "?select=id,title:data->>title,outcome:data->>outcomeStatement,evaporated_at:data->>evaporatedAt"
              "&status=eq.archived&data->>evaporatedAt=not.is.null&updated_at=gte."
            + RestQuery::value(sinceISO) + "&order=updated_at.desc&limit=200",
        accessToken, RowReplies::maybeList(std::move(completion)));
}

void Client::fetchSetAside(const std::string& sinceDay, const std::string& accessToken, std::function<void(std::vector<SetAsideRow>)> completion)
{
    readSetAside(sinceDay, accessToken, RowReplies::orEmpty(std::move(completion)));
}

void Client::readSetAside(const std::string& sinceDay, const std::string& accessToken, std::function<void(Rows<SetAsideRow>)> completion)
{
    // Archived commitments without an evaporatedAt whose plannedDate is on or after sinceDay.
    // These are the ones not counted by readEvaporated.
    read(std::string(kCommitments)
            + "?select=id,title:data->>title,outcome:data->>outcomeStatement,planned_date:data->>plannedDate"
              "&status=eq.archived&data->>evaporatedAt=is.null&data->>plannedDate=gte."
            + RestQuery::value(sinceDay) + "&order=updated_at.desc&limit=200",
        accessToken, RowReplies::maybeList(std::move(completion)));
}

void Client::fetchCommitmentStatuses(const std::string& accessToken, std::function<void(Rows<CommitmentStatusRow>)> completion)
{
    // Reads only the status column, up to 1000 rows the token can see.
    read(std::string(kCommitments) + "?select=status&limit=1000", accessToken, RowReplies::maybeList(std::move(completion)));
}

// ----- Writes and moves -----

void Client::fetchCommitmentRaw(const std::string& id, const std::string& accessToken,
    std::function<void(std::optional<json>, std::optional<std::string>)> completion)
{
    read(std::string(kCommitments) + "?select=data,updated_at&id=eq." + RestQuery::value(id) + "&limit=1", accessToken,
        [completion = std::move(completion)](std::optional<std::string> body) {
            const auto reply = body ? StrictJson::parse(*body) : std::nullopt;
            // A missing or unreadable reply, no row, or a row that is not an object all give two
            // empties.
            if (!reply || !reply->is_array() || reply->empty() || !reply->front().is_object()) return completion(std::nullopt, std::nullopt);
            const json& row = reply->front();
            auto data = row.find("data");
            if (data == row.end() || !data->is_object()) return completion(std::nullopt, std::nullopt);
            auto updated = row.find("updated_at");
            std::optional<std::string> updatedAt;
            // A stamp that is absent or not a string leaves updatedAt empty, but data is still
            // returned.
            if (updated != row.end() && updated->is_string()) updatedAt = updated->get<std::string>();
            completion(*data, std::move(updatedAt));
        });
}

void Client::writeCommitment(const std::string& id, const json& body, const std::optional<std::string>& ifUpdatedAt, const std::string& accessToken,
    std::function<void(CommitmentWrite)> completion)
{
    auto serialised = StrictJson::serialise(body);
    if (!serialised) {
        queue_.post([completion = std::move(completion)] { completion(CommitmentWrite::failed); });
        return;
    }
    std::string path = std::string(kCommitments) + "?id=eq." + RestQuery::value(id);
    // With ifUpdatedAt, the filter matches only while the stored updated_at still equals the one
    // the caller read. If another write has moved it, no row matches.
    if (ifUpdatedAt) path += "&updated_at=eq." + RestQuery::guard(*ifUpdatedAt);
    const bool guarded = ifUpdatedAt.has_value();
    run(makeRequest(path, Method::patch, accessToken, {{"Prefer", "return=representation"}}, std::move(serialised)), {200, 204},
        [guarded, completion = std::move(completion)](BytesResult result) {
            if (!result.ok()) return completion(CommitmentWrite::failed);
            const auto reply = StrictJson::parse(result.value());
            // rows is true for a JSON array made only of objects, including an empty array.
            const bool rows = reply && reply->is_array() && std::all_of(reply->begin(), reply->end(), [](const json& r) { return r.is_object(); });
            if (rows && !reply->empty()) return completion(CommitmentWrite::ok);
            // With a guard, anything other than a non-empty row list counts as a conflict. That
            // includes a 204 with no body and an empty array.
            if (guarded) return completion(CommitmentWrite::conflict);
            // Unguarded: an empty representation means no row has that id;
            // no representation at all cannot tell, and counts as written.
            completion(rows ? CommitmentWrite::failed : CommitmentWrite::ok);
        });
}

void Client::updateCommitment(const std::string& id, const json& data, const std::optional<std::string>& ifUpdatedAt, const std::string& accessToken,
    std::function<void(CommitmentWrite)> completion)
{
    // updated_at is set to the client's current time. That value is what a later guarded write
    // must match.
    json body = {{"data", data}, {"updated_at", ISO::fmt(clock_.now())}};
    if (data.is_object()) {
        // String status and priority inside data are also written as top-level columns, which the
        // status filters and ordering of the reads use.
        if (auto it = data.find("status"); it != data.end() && it->is_string()) body["status"] = *it;
        if (auto it = data.find("priority"); it != data.end() && it->is_string()) body["priority"] = *it;
    }
    writeCommitment(id, body, ifUpdatedAt, accessToken, std::move(completion));
}

void Client::deleteCommitment(const std::string& id, const std::string& accessToken, std::function<void(bool)> completion)
{
    // An interrupted session still runs: it goes with its commitment.
    const std::string sessions = "/rest/v1/sessions?commitment_id=eq." + RestQuery::value(id)
        + "&state=not.in.(completed,progressed,abandoned,missed,rescheduled,failed_to_sync)";
    // Sessions whose state is not in the listed set are deleted first, then the commitment itself.
    run(makeRequest(sessions, Method::del, accessToken, {{"Prefer", "return=minimal"}}, std::nullopt), {200, 204},
        [weak = weak_from_this(), id, accessToken, completion = std::move(completion)](BytesResult result) mutable {
            auto self = weak.lock();
            // Sessions left behind would point at a commitment that is gone.
            if (!self || !result.ok()) return completion(false);
            // The commitment is deleted only after the session delete succeeded and the client
            // still exists. A failed first step leaves the commitment in place.
            self->run(self->makeRequest(std::string(kCommitments) + "?id=eq." + RestQuery::value(id), Method::del, accessToken, {{"Prefer", "return=minimal"}},
                          std::nullopt),
                {200, 204}, [completion = std::move(completion)](BytesResult second) { completion(second.ok()); });
        });
}

void Client::fetchMoves(const std::string& id, const std::string& accessToken, std::function<void(MovesRead)> completion)
{
    read(std::string(kCommitments) + "?select=moves,updated_at&id=eq." + RestQuery::value(id) + "&limit=1", accessToken,
        [completion = std::move(completion)](std::optional<std::string> body) {
            auto rows = body ? StrictJson::rows<MovesRow>(*body) : std::nullopt;
            // failed means the reply could not be read, missing means no row has this id, and
            // found carries the parsed moves with their stamp.
            if (!rows) return completion(MovesRead{MovesRead::Kind::failed, {}, std::nullopt});
            if (rows->empty()) return completion(MovesRead{MovesRead::Kind::missing, {}, std::nullopt});
            MovesRow& row = rows->front();
            completion(MovesRead{MovesRead::Kind::found, MoveLoop::parse(row.moves), std::move(row.updated_at)});
        });
}

void Client::updateMoves(const std::string& id, const std::vector<Move>& moves, const std::optional<std::string>& ifUpdatedAt, const std::string& accessToken,
    std::function<void(CommitmentWrite)> completion)
{
    // The body holds only moves and a fresh updated_at, so the rest of data is left as stored.
    const json body = {{"moves", MoveLoop::wire(moves)}, {"updated_at", ISO::fmt(clock_.now())}};
    writeCommitment(id, body, ifUpdatedAt, accessToken, std::move(completion));
}

void Client::mutateMoves(const std::string& id, const std::string& accessToken, const std::optional<std::string>& firstAction, MovesTransform transform,
    std::function<void(std::optional<std::vector<Move>>, CommitmentWrite)> completion)
{
    // One retry is allowed, so a conflict leads to at most two read-and-write rounds.
    mutateMovesAttempt(id, accessToken, firstAction, std::move(transform), std::move(completion), 1);
}

void Client::mutateMovesAttempt(const std::string& id, const std::string& accessToken, const std::optional<std::string>& firstAction, MovesTransform transform,
    std::function<void(std::optional<std::vector<Move>>, CommitmentWrite)> completion, int retriesLeft)
{
    fetchMoves(id, accessToken,
        [weak = weak_from_this(), id, accessToken, firstAction, transform = std::move(transform), completion = std::move(completion), retriesLeft](
            MovesRead read) mutable {
            auto self = weak.lock();
            if (!self) return completion(std::nullopt, CommitmentWrite::failed);
            // An unread list must never be overwritten, and a missing row
            // has no list to change.
            if (read.kind != MovesRead::Kind::found) return completion(std::nullopt, CommitmentWrite::failed);
            // The transform runs on the moves after MoveLoop::seeded has applied firstAction and
            // the current time.
            std::vector<Move> next = transform(MoveLoop::seeded(read.moves, firstAction, self->clock_.now()));
            // The result is compared with the list as read, not as seeded. If seeding adds a move
            // and the transform keeps it, the lists differ and a write follows. If nothing
            // changed, no write happens and ok is returned.
            if (next == read.moves) return completion(std::move(read.moves), CommitmentWrite::ok);
            auto written = next;
            // The write is guarded by the stamp from the read. When that stamp is empty, the write
            // goes unguarded.
            self->updateMoves(id, written, read.updatedAt, accessToken,
                [weak, id, accessToken, firstAction, transform = std::move(transform), completion = std::move(completion), retriesLeft,
                    next = std::move(next)](CommitmentWrite outcome) mutable {
                    if (outcome == CommitmentWrite::ok) return completion(std::move(next), CommitmentWrite::ok);
                    auto self = weak.lock();
                    // Only a conflict is retried, and the retry starts again from a fresh read so
                    // the transform sees the other writer's moves.
                    if (outcome == CommitmentWrite::conflict && retriesLeft > 0 && self) {
                        self->mutateMovesAttempt(id, accessToken, firstAction, std::move(transform), std::move(completion), retriesLeft - 1);
                        return;
                    }
                    // A failure, or a conflict with no retries left, gives no list together with
                    // that outcome.
                    completion(std::nullopt, outcome);
                });
        });
}
