/*
 * Turns backend rows into ledger entries, groups the entries into local calendar days, and maps
 * the outcome filter to and from its text and tests entries against it. entries reads each row's
 * time with readMs or noon and skips any row without one; compose then buckets entries by day key,
 * sorts each day and labels it. Day keys, labels and noon all come from localtime_r or mktime, so
 * they follow the local time zone at the moment of the call.
 */
#include "history/LedgerBuild.h"
#include "history/LedgerOutcomeFilter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

namespace {

std::tm ledgerLocalTm(WallTime at)
{
    // Floors to whole seconds first, so the second used never lies after the moment itself.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(at));
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return tm;
}

std::string ledgerDayKey(WallTime at)
{
    const std::tm tm = ledgerLocalTm(at);
    char text[48];
    // Zero-padded, so keys sort as text in date order; compose's newest-first map depends on that.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

// "EEE, MMM d" in English, the program's only language.
std::string ledgerDayLabel(WallTime at)
{
    static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm tm = ledgerLocalTm(at);
    // tm_wday and tm_mon are 0-based and index the tables directly; a local Monday, 4 March, gives
    // "Mon, Mar 4".
    return std::string(kWeekdays[tm.tm_wday]) + ", " + kMonths[tm.tm_mon] + " " + std::to_string(tm.tm_mday);
}

WallTime ledgerFromMs(double ms)
{
    return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double, std::milli>(ms)));
}

std::string ledgerCommitmentName(const std::optional<std::string>& outcome, const std::optional<std::string>& title)
{
    // A non-empty outcome wins; a present title is used even when it is empty; only when there is
    // neither does it become "Commitment".
    if (outcome && !outcome->empty()) return *outcome;
    if (title) return *title;
    return "Commitment";
}

bool ledgerIsInteger(const std::string& piece)
{
    if (piece.empty()) return false;
    // One optional sign, then at least one digit and nothing else: "+12" and "-3" pass; "", "-"
    // and "1a" do not.
    std::size_t i = piece[0] == '-' || piece[0] == '+' ? 1 : 0;
    if (i == piece.size()) return false;
    for (; i < piece.size(); ++i) {
        if (piece[i] < '0' || piece[i] > '9') return false;
    }
    return true;
}

} // namespace

namespace LedgerBuild {

std::optional<double> readMs(const std::optional<std::string>& text)
{
    if (!text || text->empty()) return std::nullopt;
    const char first = (*text)[0];
    // strtod would skip leading whitespace, so a leading blank is rejected here; a trailing blank
    // fails the end check below.
    if (first == ' ' || first == '\t' || first == '\n' || first == '\r' || first == '\v' || first == '\f') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text->c_str(), &end);
    // The whole text must be consumed, so "12ms" gives nothing; other forms strtod accepts, such
    // as "1e3", read as 1000.
    if (end != text->c_str() + text->size()) return std::nullopt;
    return value;
}

std::vector<LedgerData::Entry> entries(const Rows& rows)
{
    std::vector<LedgerData::Entry> out;
    for (const auto& session : rows.history) {
        const auto start = readMs(session.actual_start_ms);
        if (!start) continue;
        LedgerData::Entry entry;
        entry.id = session.id;
        // The looked-up title when the title read worked and holds this commitment; "Deleted
        // commitment" when the read worked but the id is absent or the session has none; plain
        // "Commitment" when the read failed.
        if (rows.titles && session.commitment_id && rows.titles->contains(*session.commitment_id)) {
            entry.title = rows.titles->at(*session.commitment_id);
        } else if (rows.titles) {
            entry.title = "Deleted commitment";
            entry.commitmentGone = true;
        } else {
            entry.title = "Commitment";
        }
        // An outcome that is present but empty falls back to the state here, unlike the bucket
        // rule in Insights.
        entry.kind = LedgerData::Entry::Session{session.outcome && !session.outcome->empty() ? *session.outcome : session.state};
        entry.at = ledgerFromMs(*start);
        entry.commitmentId = session.commitment_id;
        entry.startMs = start;
        // Only an end after the start makes a window to recap.
        if (const auto end = readMs(session.actual_end_ms); end && *end > *start) entry.endMs = end;
        out.push_back(std::move(entry));
    }
    for (const auto& row : rows.evaporated) {
        const auto at = readMs(row.evaporated_at);
        if (!at) continue;
        LedgerData::Entry entry;
        entry.id = "evap_" + row.id;
        entry.title = ledgerCommitmentName(row.outcome, row.title);
        entry.kind = LedgerData::Entry::Evaporated{};
        entry.at = ledgerFromMs(*at);
        entry.commitmentId = row.id;
        out.push_back(std::move(entry));
    }
    for (const auto& row : rows.setAside) {
        // Only the planned day is known, so the entry sits at that day's local noon and sorts
        // after the day's timed entries.
        const auto at = noon(row.planned_date);
        if (!at) continue;
        LedgerData::Entry entry;
        entry.id = "aside_" + row.id;
        entry.title = ledgerCommitmentName(row.outcome, row.title);
        entry.kind = LedgerData::Entry::SetAside{};
        entry.at = *at;
        entry.commitmentId = row.id;
        entry.timeKnown = false;
        out.push_back(std::move(entry));
    }
    return out;
}

LedgerData compose(std::vector<LedgerData::Entry> entries, WallTime now)
{
    // std::greater on "yyyy-MM-dd" text puts the newest day first.
    std::map<std::string, std::vector<LedgerData::Entry>, std::greater<>> groups; // newest key first
    for (auto& entry : entries) {
        auto key = ledgerDayKey(entry.at);
        groups[key].push_back(std::move(entry));
    }
    const std::string today = ledgerDayKey(now);
    // A fixed day's span back, not the calendar's previous day.
    const std::string yesterday = ledgerDayKey(now - std::chrono::seconds(86'400));
    LedgerData data;
    for (auto& [key, group] : groups) {
        std::stable_sort(group.begin(), group.end(), [](const LedgerData::Entry& a, const LedgerData::Entry& b) {
            // The sort is stable, so entries that tie on both keys keep the order entries
            // produced.
            if (a.timeKnown != b.timeKnown) return a.timeKnown;
            return a.at > b.at;
        });
        LedgerData::Day day;
        day.key = key;
        for (const auto& entry : group) {
            if (!entry.isSession()) continue;
            ++day.sessionCount;
            // Only "completed" counts as done; sessionCount takes every session, whatever its
            // outcome.
            if (*entry.outcome() == "completed") ++day.doneCount;
        }
        // Every entry in the group shares the key, so the first one's day gives the same label as
        // any other.
        day.label = key == today ? "Today" : key == yesterday ? "Yesterday" : ledgerDayLabel(group.front().at);
        day.entries = std::move(group);
        data.days.push_back(std::move(day));
    }
    return data;
}

std::optional<WallTime> noon(const std::optional<std::string>& dayKey)
{
    // Exactly ten characters, split at each '-': "2024-03-04" gives 2024, 3 and 4. A piece that is
    // not an integer is skipped, and anything other than three numbers gives nothing.
    if (!dayKey || dayKey->size() != 10) return std::nullopt;
    std::vector<long> numbers;
    std::size_t from = 0;
    while (from <= dayKey->size()) {
        const auto dash = dayKey->find('-', from);
        const std::string piece = dayKey->substr(from, dash == std::string::npos ? std::string::npos : dash - from);
        if (ledgerIsInteger(piece)) numbers.push_back(std::strtol(piece.c_str(), nullptr, 10));
        if (dash == std::string::npos) break;
        from = dash + 1;
    }
    if (numbers.size() != 3) return std::nullopt;
    std::tm tm{};
    tm.tm_year = static_cast<int>(numbers[0]) - 1900;
    tm.tm_mon = static_cast<int>(numbers[1]) - 1;
    tm.tm_mday = static_cast<int>(numbers[2]);
    tm.tm_hour = 12;
    // -1 lets mktime decide whether daylight saving applies on that day.
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

} // namespace LedgerBuild

namespace LedgerOutcomeFilters {

std::string rawValue(LedgerOutcomeFilter filter)
{
    switch (filter) {
    case LedgerOutcomeFilter::all: return "all";
    case LedgerOutcomeFilter::done: return "done";
    case LedgerOutcomeFilter::progress: return "progress";
    case LedgerOutcomeFilter::rest: return "rest";
    }
    return "all";
}

std::optional<LedgerOutcomeFilter> fromRaw(std::string_view raw)
{
    for (auto filter : kAll) {
        // Compares the text with each filter's text in chip order; unknown text gives nothing.
        if (rawValue(filter) == raw) return filter;
    }
    return std::nullopt;
}

bool matches(LedgerOutcomeFilter filter, const LedgerData::Entry& entry)
{
    const std::string* outcome = entry.outcome();
    const bool done = outcome && *outcome == "completed";
    const bool progress = outcome && *outcome == "meaningful_progress";
    switch (filter) {
    case LedgerOutcomeFilter::all: return true;
    case LedgerOutcomeFilter::done: return done;
    case LedgerOutcomeFilter::progress: return progress;
    // progress matches only "meaningful_progress"; rest takes every other code, and every
    // non-session entry, whose outcome is null.
    case LedgerOutcomeFilter::rest: return !done && !progress;
    }
    return true;
}

} // namespace LedgerOutcomeFilters
