// How SessionReader turns backend rows into the view's records.

#include "backend/WireNumber.h"
#include "platform/ISO.h"
#include "platform/UnixTime.h"
#include "platform/Utf8Text.h"
#include "records/MoveLoop.h"
#include "session/DayPlanOrder.h"
#include "session/SessionControl.h"
#include "session/SessionReader.h"

#include <algorithm>

using Client = SupabaseClient;

namespace {

std::optional<std::string> nonEmpty(const std::optional<std::string>& text)
{
    // An empty string counts as absent.
    if (!text || text->empty()) return std::nullopt;
    return text;
}

std::optional<WallTime> dateOfMilliseconds(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    // The text is read as a decimal number of milliseconds; text that does not parse gives no
    // time.
    const auto ms = WireNumber::decimal(*text);
    if (!ms) return std::nullopt;
    return UnixTime::fromMilliseconds(*ms);
}

// Times the server writes with or without fractional seconds both count: a
// session must not lose its clock over the form of its time.
std::optional<WallTime> isoDate(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    return ISO::date(*text);
}

std::vector<std::string> listOrEmpty(const std::optional<std::vector<std::string>>& list) { return list.value_or(std::vector<std::string>{}); }

// Keeps each generated suggestion that is non-empty after trimming, in row order.
std::vector<std::string> priorMoves(const std::optional<std::vector<Client::RecoveryJSON>>& actions)
{
    std::vector<std::string> out;
    if (!actions) return out;
    for (const auto& action : *actions) {
        if (!action.generatedSuggestion) continue;
        std::string suggestion = Utf8Text::trimmed(*action.generatedSuggestion);
        if (!suggestion.empty()) out.push_back(std::move(suggestion));
    }
    return out;
}

std::vector<SessionView::PauseSpan> pauses(const std::optional<std::vector<Client::PauseJSON>>& entries)
{
    std::vector<SessionView::PauseSpan> out;
    if (!entries) return out;
    for (const auto& entry : *entries) {
        const auto at = entry.at ? UnixTime::fromMilliseconds(*entry.at) : std::nullopt;
        // A pause without a start time is dropped; one without a resume time stays open.
        if (!at) continue;
        out.push_back({*at, entry.resumedAt ? UnixTime::fromMilliseconds(*entry.resumedAt) : std::nullopt, entry.reason});
    }
    return out;
}

} // namespace

SessionView::Active SessionReader::makeActive(const Client::CurrentSession& row, const std::string& cid, const std::optional<Client::CommitmentDetail>& detail)
{
    // A missing detail reads as this empty record, so every detail field falls to its default.
    static const Client::CommitmentDetail kNoDetail;
    const Client::CommitmentDetail& d = detail ? *detail : kNoDetail;

    SessionView::Active a;
    a.sessionId = row.id;
    a.commitmentId = cid;
    // An empty or missing outcome falls back to the title as sent, and a missing title falls back
    // to a fixed phrase.
    if (auto outcome = nonEmpty(d.outcome)) {
        a.outcome = *outcome;
    } else {
        a.outcome = d.title.value_or("your commitment");
    }
    a.title = nonEmpty(d.title);
    a.definitionOfDone = nonEmpty(d.dod);
    a.firstAction = nonEmpty(d.first_action);
    a.witness = nonEmpty(d.witness);
    // Only the exact string "true" requires evidence; anything else, or nothing, gives false.
    a.requireEvidence = d.require_evidence == "true";
    a.mode = row.mode;
    a.state = row.state;
    a.actualStart = dateOfMilliseconds(row.actual_start_ms);
    a.plannedEnd = isoDate(row.planned_end);
    a.plannedStart = isoDate(row.planned_start);
    a.overridden = row.override.value_or(false);
    a.expectedApps = listOrEmpty(d.apps);
    a.expectedSites = listOrEmpty(d.sites);
    a.pauses = pauses(row.pauses);
    a.minimumProgress = nonEmpty(d.minimum);
    a.likelyBlockers = listOrEmpty(d.blockers);
    a.knownDistractions = listOrEmpty(d.distractions);
    a.plannedMinutes = d.planned_minutes ? WireNumber::integer(*d.planned_minutes) : std::nullopt;
    a.priorMoves = priorMoves(row.moves);
    // The newest prior move, the last in row order, is shown as the current one.
    if (!a.priorMoves.empty()) a.rightNow = a.priorMoves.back();
    a.moves = MoveLoop::parse(d.moves);
    // A missing or unparsable stuck time counts as 0.
    a.stuckMs = row.stuck_ms ? WireNumber::decimal(*row.stuck_ms).value_or(0.0) : 0.0;
    a.stuckAt = dateOfMilliseconds(row.stuck_at);
    return a;
}

std::vector<SessionView::Upcoming> SessionReader::surfaceUpcoming(const std::vector<Client::OpenCommitment>& rows, const std::string& today)
{
    // The rows are ordered by DayPlanOrder, using a key built from plan order, planned date and
    // today, and the creation time parsed as a number as the second key.
    const auto ordered = DayPlanOrder::sorted(
        rows, [&today](const Client::OpenCommitment& row) { return DayPlanOrder::order(row.planOrder, row.plannedDate, today); },
        [](const Client::OpenCommitment& row) { return row.createdAt ? WireNumber::decimal(*row.createdAt) : std::nullopt; });
    std::vector<SessionView::Upcoming> out;
    for (const auto& row : ordered) {
        // Stops at kUpcomingLimit, so at most three rows are built even when more are open.
        if (out.size() == kUpcomingLimit) break;
        SessionView::Upcoming u;
        u.commitmentId = row.id;
        if (auto outcome = nonEmpty(row.outcome)) {
            u.title = *outcome;
        } else {
            u.title = row.title.value_or("Commitment");
        }
        // A missing level falls back to "guard", and the title falls back from outcome to title to
        // "Commitment".
        u.mode = row.level.value_or("guard");
        u.plannedAt = row.plannedAt;
        u.dod = nonEmpty(row.dod);
        u.firstAction = nonEmpty(row.first_action);
        u.witness = nonEmpty(row.witness);
        u.plannedMinutes = row.minutes ? WireNumber::integer(*row.minutes) : std::nullopt;
        u.status = row.status;
        out.push_back(std::move(u));
    }
    return out;
}

std::vector<SessionView::Recent> SessionReader::recent(const std::vector<Client::RecentSession>& rows, const std::map<std::string, std::string>& titles)
{
    std::vector<SessionView::Recent> out;
    for (const auto& row : rows) {
        SessionView::Recent r;
        r.id = row.id;
        // Stays the placeholder when the row has no commitment id or the title lookup missed it.
        r.title = "Commitment";
        if (row.commitment_id) {
            if (const auto it = titles.find(*row.commitment_id); it != titles.end()) r.title = it->second;
        }
        // An empty or missing outcome falls back to the session state.
        r.outcome = nonEmpty(row.outcome).value_or(row.state);
        out.push_back(std::move(r));
    }
    return out;
}

void SessionReader::applyLatestEvent(SessionView::Active& active, const Client::LatestEvent& event, WallTime now)
{
    // Only events from the "mac" device that carry a type are applied.
    if (event.device != "mac" || !event.type) return;
    const auto implied = SessionControls::stateImplied(*event.type);
    // An event type that implies no state, or the state already shown, leaves the session
    // untouched, pauses included.
    if (!implied || *implied == active.state) return;
    active.state = *implied;
    // The event's own time is used when it has one, otherwise now.
    const WallTime at = (event.at ? UnixTime::fromMilliseconds(*event.at) : std::nullopt).value_or(now);
    // The pause bookkeeping mirrors applyOptimistic: paused opens a pause unless one is open, and
    // active closes the newest open one.
    if (*implied == "paused") {
        const bool open = std::any_of(active.pauses.begin(), active.pauses.end(), [](const auto& pause) { return !pause.resumedAt; });
        if (!open) active.pauses.push_back({at, std::nullopt, std::nullopt});
    } else if (*implied == "active") {
        const auto last = std::find_if(active.pauses.rbegin(), active.pauses.rend(), [](const auto& pause) { return !pause.resumedAt; });
        if (last != active.pauses.rend()) last->resumedAt = at;
    }
}
