/*
 * Serves the three always-allow actions of the brain dispatcher over the always_allows table, and
 * allowed() for other callers. add upserts one row per user and subject key and records a decline
 * as allowed 0. remove deletes only allowed rows. list returns the allowed rows, offer candidates
 * drawn from the user's recent drift episodes, and a flag that stops offers after repeated
 * declines. Subjects sent by the caller and app names read from episodes pass through
 * AlwaysAllow::subjectKey, so the same name lands on the same row.
 */
#include "functions/AlwaysAllowActions.h"

#include "JsonRead.h"
#include "db/Database.h"
#include "functions/Brain.h"
#include "http/ApiError.h"
#include "judgement/AlwaysAllow.h"

#include <map>
#include <set>

namespace {

constexpr std::int64_t kDayMs = 86'400'000;

ApiError refused(AlwaysAllow::Refusal reason)
{
    // The refusal travels in the error's details as its raw value, beside a fixed message.
    return ApiError::function(422, "always_refused", "That can't be allowed for all your work.",
        Json{{"reason", std::string(AlwaysAllow::rawValue(reason))}});
}

} // namespace

void AlwaysAllowActions::registerWith(Brain& brain)
{
    brain.add("list_always_allows", [this](const BrainCall& call) { return list(call); });
    brain.add("add_always_allow", [this](const BrainCall& call) { return add(call); });
    brain.add("remove_always_allow", [this](const BrainCall& call) { return remove(call); });
}

bool AlwaysAllowActions::isBrowser(const std::string& subject)
{
    static const std::set<std::string> names = {"safari", "google chrome", "chrome", "chromium", "firefox", "mozilla firefox", "brave browser",
        "brave", "microsoft edge", "edge", "opera", "vivaldi", "arc", "librewolf", "epiphany", "gnome web", "falkon", "konqueror",
        "zen browser", "waterfox", "floorp", "tor browser"};
    // Exact match against the set; a key spelled any other way is not a browser here.
    return names.count(subject) > 0;
}

std::vector<std::string> AlwaysAllowActions::allowed(const std::string& userId)
{
    // Oldest update first, with ties broken by subject.
    auto statement = db_.prepare("SELECT subject FROM always_allows WHERE user_id = ? AND allowed = 1 ORDER BY updated_at, subject");
    statement.bind(1, userId);
    std::vector<std::string> subjects;
    while (statement.step()) subjects.push_back(statement.text(0));
    return subjects;
}

std::vector<std::string> AlwaysAllowActions::candidates(const BrainCall& call)
{
    // Rows of both kinds count as answered, so a subject once allowed or declined is never offered
    // again.
    std::set<std::string> answered;
    auto rows = db_.prepare("SELECT subject FROM always_allows WHERE user_id = ?");
    rows.bind(1, call.caller.userId);
    while (rows.step()) answered.insert(rows.text(0));

    // The days (in the user's zone) on which each application's episodes
    // were answered as part of the work.
    auto episodes = db_.prepare("SELECT app_name, started_at FROM drift_events WHERE user_id = ? AND started_at >= ? "
                                "AND resolution IN ('for_work', 'intentional') AND app_name IS NOT NULL ORDER BY started_at");
    // Only episodes from the last kCandidateDays days count, that is 14 days back from now.
    episodes.bindAll({call.caller.userId, call.nowMs - kCandidateDays * kDayMs});
    std::map<std::string, std::set<std::int64_t>> days;
    std::vector<std::string> order;
    const std::int64_t offsetMs = std::int64_t(call.tzOffsetMinutes) * 60'000;
    while (episodes.step()) {
        const std::string key = AlwaysAllow::subjectKey(episodes.text(0));
        if (key.empty() || isBrowser(key) || answered.count(key)) continue;
        // Keys keep the order in which they first appear, which is the order of the episodes'
        // start times.
        if (!days.count(key)) order.push_back(key);
        // The day number is taken in the user's zone. With an offset of +120 minutes, 7,200,000 ms
        // are added before dividing by kDayMs, so an episode at 23:30 UTC counts toward the next
        // day.
        days[key].insert((episodes.integer(1) + offsetMs) / kDayMs);
    }
    std::vector<std::string> out;
    for (const auto& key : order) {
        // An application becomes a candidate only when it appears on two or more distinct days;
        // several episodes on one day count once.
        if (days[key].size() >= 2) out.push_back(key);
    }
    return out;
}

BrainReply AlwaysAllowActions::list(const BrainCall& call)
{
    auto rows = db_.prepare("SELECT subject, browser FROM always_allows WHERE user_id = ? AND allowed = 1 ORDER BY updated_at, subject");
    rows.bind(1, call.caller.userId);
    Json allows = Json::array();
    while (rows.step()) allows.push_back(Json{{"subject", rows.text(0)}, {"browser", rows.integer(1) != 0}});

    auto declines = db_.prepare("SELECT COUNT(*) FROM always_allows WHERE user_id = ? AND allowed = 0 AND updated_at >= ?");
    declines.bindAll({call.caller.userId, call.nowMs - kSkipDays * kDayMs});
    // Three or more declines in the last seven days turn offers off.
    const bool skipped = declines.step() && declines.integer(0) >= kDeclinesToSkip;
    // "alwaysAfterTap" is always sent empty.
    return {Json{{"allows", std::move(allows)}, {"alwaysCandidates", candidates(call)}, {"alwaysAfterTap", Json::array()}, {"alwaysSkipped", skipped}}, {}};
}

BrainReply AlwaysAllowActions::add(const BrainCall& call)
{
    const auto allowed = JsonRead::boolean(call.body, "allowed");
    if (!allowed) throw ApiError::badField("allowed");
    const auto raw = JsonRead::string(call.body, "subject");
    if (!raw) throw ApiError::badField("subject");
    const auto bundle = JsonRead::string(call.body, "bundle");
    const std::string key = AlwaysAllow::subjectKey(*raw);
    // Nothing can be kept for an empty key, not even a decline.
    if (key.empty()) throw refused(AlwaysAllow::Refusal::empty);
    if (*allowed) {
        // A host is a website before anything else: only applications can
        // be allowed for all work, and "youtube.com" names no application.
        if (AlwaysAllow::hostOfEntry(key)) throw refused(AlwaysAllow::Refusal::site);
        // Only an allow is screened; a decline of any non-empty key is kept.
        if (const auto refusal = AlwaysAllow::refusal(key, bundle, std::nullopt)) throw refused(*refusal);
    }
    const bool browser = isBrowser(key);
    // There is one row per user and subject, and a later answer overwrites the earlier one and its
    // time. A decline followed by an allow leaves a single row with allowed 1.
    db_.prepare("INSERT INTO always_allows (user_id, subject, browser, allowed, bundle, updated_at) VALUES (?, ?, ?, ?, ?, ?) "
                "ON CONFLICT (user_id, subject) DO UPDATE SET browser = excluded.browser, allowed = excluded.allowed, "
                "bundle = excluded.bundle, updated_at = excluded.updated_at")
        .bindAll({call.caller.userId, key, std::int64_t(browser ? 1 : 0), std::int64_t(*allowed ? 1 : 0), bundle ? DbValue{*bundle} : DbValue{}, call.nowMs})
        .run();
    return {Json{{"ok", true}, {"browser", browser}}, {}};
}

BrainReply AlwaysAllowActions::remove(const BrainCall& call)
{
    const auto raw = JsonRead::string(call.body, "subject");
    if (!raw) throw ApiError::badField("subject");
    // Only entries on the list go; a decline stays a decline.
    db_.prepare("DELETE FROM always_allows WHERE user_id = ? AND subject = ? AND allowed = 1")
        .bindAll({call.caller.userId, AlwaysAllow::subjectKey(*raw)})
        .run();
    // Removing a subject that is not on the list still answers ok. The raw subject is keyed the
    // same way as in add, so any spelling that maps to the key removes it.
    return {Json{{"ok", true}}, {}};
}
