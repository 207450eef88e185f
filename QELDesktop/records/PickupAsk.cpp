/*
 * Decides, per commitment, whether a pick-up ask should be made or closed, and builds the words of
 * that ask. verdicts keeps today's latest ended session for each commitment and adds the armed
 * ids. It judges each one by the commitment's status, the session state and MoveLoop's standing
 * step. words and clean then turn the title and step into the three notification lines.
 */
#include "records/PickupAsk.h"

#include "platform/Utf8Text.h"
#include "records/MoveLoop.h"

namespace PickupAsk {

namespace {

constexpr const char* kOpenQuote = "\u201C";
constexpr const char* kCloseQuote = "\u201D";

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

} // namespace

const std::set<std::string>& progressedOutcomes()
{
    static const std::set<std::string> outcomes{"meaningful_progress", "small_progress", "blocked", "stopped"};
    return outcomes;
}

const std::set<std::string>& closedStatuses()
{
    static const std::set<std::string> statuses{"completed", "archived", "abandoned", "missed"};
    return statuses;
}

std::map<std::string, Verdict> verdicts(const std::vector<Ended>& ended, const std::map<std::string, Commitment>& commitments,
    const std::set<std::string>& armed, const std::optional<std::string>& liveCommitmentId, WallTime now, ZoneDay::Zone zone)
{
    // The latest session of today per commitment; the first of equal times.
    std::map<std::string, const Ended*> kept;
    for (const auto& session : ended) {
        // Only sessions ending on the same local day as now, in the given zone, are considered.
        if (!ZoneDay::sameDay(session.endedAt, now, zone)) continue;
        auto [it, added] = kept.try_emplace(session.commitmentId, &session);
        if (!added && it->second->endedAt < session.endedAt) it->second = &session;
    }
    std::set<std::string> judged = armed;
    for (const auto& [id, session] : kept) judged.insert(id);

    std::map<std::string, Verdict> out;
    for (const auto& id : judged) {
        // The live commitment gets no verdict at all, neither an ask nor a close.
        if (liveCommitmentId && id == *liveCommitmentId) continue;
        auto commitment = commitments.find(id);
        // A commitment that is unknown, has no status, or has a closed status is closed, even when
        // it is only armed.
        if (commitment == commitments.end() || !commitment->second.status || closedStatuses().contains(*commitment->second.status)) {
            out[id] = Verdict::closed();
            continue;
        }
        auto session = kept.find(id);
        // An armed commitment with an open status but no session today gets no verdict.
        if (session == kept.end()) continue;
        if (session->second->state != "progressed") {
            out[id] = Verdict::closed();
            continue;
        }
        const auto title = Utf8Text::trimmed(commitment->second.label);
        // A blank title skips the commitment instead of closing it.
        if (title.empty()) continue;
        const auto standing = MoveLoop::standing(commitment->second.moves, session->second->rightNow, commitment->second.firstAction);
        out[id] = Verdict{Verdict::Kind::ask, session->second->endedAt, title,
            standing ? std::optional<std::string>(standing->text) : std::nullopt};
    }
    return out;
}

std::string clean(const std::string& text, std::size_t limit, bool dropEndPunctuation)
{
    std::string out = replaceAll(text, "\u2014", "\u2013");
    out = replaceAll(replaceAll(replaceAll(out, "\r\n", " "), "\n", " "), "\r", " ");
    out = Utf8Text::trimmed(out);
    if (dropEndPunctuation) {
        while (!out.empty() && std::string_view(".!?;:,").find(out.back()) != std::string_view::npos) out.pop_back();
        out = Utf8Text::trimmedBlanks(out);
    }
    if (Utf8Text::length(out) <= limit) return out;
    // Cuts to limit minus one characters so the ellipsis keeps the total at the limit. For
    // example, 70 characters with a limit of 60 keep 59 plus the ellipsis, or fewer when trailing
    // blanks are trimmed.
    return Utf8Text::trimmedBlanks(Utf8Text::prefix(out, limit > 0 ? limit - 1 : 0)) + "\u2026";
}

Words words(const std::string& title, const std::optional<std::string>& move, const std::optional<std::string>& clearUntil)
{
    const std::string t = clean(title, 60, false);
    std::optional<std::string> stop;
    if (move) {
        const auto m = clean(*move, 80, true);
        if (!m.empty()) stop = "You stopped at " + m + ".";
    }
    const std::string pickUp = std::string("Pick up ") + kOpenQuote + t + kCloseQuote;
    // With a clear-until time, the heading states it and the pick-up question moves into the body.
    // Mac and phone stay identical, and only the reminder adds " on your Mac?".
    if (clearUntil && !clearUntil->empty()) {
        const std::string heading = "Clear until " + *clearUntil + ".";
        const std::string tail = stop ? " " + *stop : "";
        const Line here{heading, pickUp + "?" + tail};
        return {here, here, {heading, pickUp + " on your Mac?" + tail}};
    }
    const std::string body = stop.value_or("");
    const Line here{pickUp + "?", body};
    return {here, here, {pickUp + " on your Mac?", body}};
}

std::string dayKey(WallTime date, ZoneDay::Zone zone) { return ZoneDay::dayKey(date, zone); }

} // namespace PickupAsk
