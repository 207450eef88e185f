/*
 * Turns session and drift rows into one InsightsData. Sessions with a readable start are bucketed
 * by outcome and counted per mode and per seven-day week; drifts are totalled and ranked by
 * source; the readiness rule then picks which takeaway sentence is written. Readiness runs over
 * every history row with its own filter, so its counts can differ from sessionsRun. Nothing is
 * kept between calls.
 */
#include "history/Insights.h"

#include "history/LedgerBuild.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>

namespace {

constexpr double kInsightsWeekSeconds = 604'800;

// An outcome that is present wins even when empty, and an empty code fails every test below and
// lands in let go.
const std::string& insightsResultCode(const SupabaseClient::HistorySession& row) { return row.outcome ? *row.outcome : row.state; }

// The same codes outcomeBucket puts in done or progress, so a week's moved count agrees with the
// completion rate.
bool insightsMoves(const std::string& code)
{
    return code == "completed" || code == "meaningful_progress" || code == "small_progress" || code == "progressed" || code == "rescheduled";
}

std::string insightsDayKey(double seconds)
{
    // Whole seconds, then the local calendar day, so starts at 23:30 and 00:30 local get different
    // keys.
    const std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

// std::round takes halves away from zero: a rate of 62.5% reads as 63%.
long long insightsRoundHalfAway(double value) { return static_cast<long long>(std::round(value)); }

} // namespace

namespace Insights {

Bucket outcomeBucket(const SupabaseClient::HistorySession& row)
{
    const std::string& code = insightsResultCode(row);
    if (code == "completed") return Insights::Bucket::done;
    if (code == "meaningful_progress" || code == "small_progress" || code == "progressed" || code == "rescheduled") return Insights::Bucket::progress;
    if (code == "missed") return Insights::Bucket::missed;
    return Insights::Bucket::letGo;
}

std::string driftSourceName(const SupabaseClient::DriftRow& row)
{
    const auto named = [](const std::optional<std::string>& text) { return text && !text->empty(); };
    const bool phone = row.device && *row.device == "phone";
    // A phone drift tries app_name, then detail; any other device tries detail, then app_name. A
    // missing or empty name falls to the other, and with both empty it is "Something".
    const auto& first = phone ? row.app_name : row.detail;
    const auto& second = phone ? row.detail : row.app_name;
    if (named(first)) return *first;
    if (named(second)) return *second;
    return "Something";
}

} // namespace Insights

namespace InsightsReadiness {

Progress progress(const std::vector<SupabaseClient::HistorySession>& history)
{
    Progress out;
    std::set<std::string> days;
    for (const auto& row : history) {
        // Only rows with an outcome other than "stopped" and both time texts present count; one
        // whose start does not parse still counts as a session but adds no day.
        if (!row.outcome || *row.outcome == "stopped") continue;
        if (!row.actual_start_ms || !row.actual_end_ms) continue;
        ++out.sessions;
        if (const auto start = LedgerBuild::readMs(row.actual_start_ms)) days.insert(insightsDayKey(*start / 1000));
    }
    out.days = static_cast<int>(days.size());
    // Five sessions over three local days; for example, 6 sessions on 2 days is not ready.
    out.ready = out.sessions >= 5 && out.days >= 3;
    return out;
}

std::string waitingLine(int sessions, int days)
{
    const std::string first = sessions == 1 ? "One session recorded." : std::to_string(sessions) + " sessions recorded.";
    if (sessions >= 5) {
        std::string phrase = days == 1 ? "on one day" : "on " + std::to_string(days) + " days";
        // Capitalises the phrase because it starts its own sentence: 6 sessions on 2 days gives "6
        // sessions recorded. On 2 days. ...".
        phrase[0] = 'O';
        return first + " " + phrase + ". Zelkor looks for 3 different days before it calls something a pattern.";
    }
    return first + " Zelkor looks for 5 across 3 different days before it calls something a pattern.";
}

} // namespace InsightsReadiness

InsightsData computeInsights(const std::vector<SupabaseClient::HistorySession>& history, const std::vector<SupabaseClient::DriftRow>& drifts, WallTime now)
{
    InsightsData out;
    const double nowSeconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    struct Dated {
        const SupabaseClient::HistorySession* row;
        double start; // seconds since 1970
    };
    std::vector<Dated> dated;
    for (const auto& row : history) {
        if (const auto ms = LedgerBuild::readMs(row.actual_start_ms)) dated.push_back({&row, *ms / 1000});
    }
    out.sessionsRun = static_cast<int>(dated.size());
    int counts[4] = {0, 0, 0, 0};
    int guard = 0;
    int contract = 0;
    for (const auto& session : dated) {
        // Indexes by the enum's order: done 0, progress 1, letGo 2, missed 3.
        ++counts[static_cast<int>(Insights::outcomeBucket(*session.row))];
        // Counts every start from seven days ago onward, including starts later than now.
        if (session.start >= nowSeconds - kInsightsWeekSeconds) ++out.sessionsThisWeek;
        // A missing mode, or any mode other than "contract", counts as guard.
        if (session.row->mode && *session.row->mode == "contract") ++contract;
        else ++guard;
    }
    const int done = counts[static_cast<int>(Insights::Bucket::done)];
    const int progressCount = counts[static_cast<int>(Insights::Bucket::progress)];
    // Done plus progress over all dated sessions; 3 done and 1 progress out of 8 gives 0.5.
    out.completionRate = out.sessionsRun == 0 ? 0.0 : static_cast<double>(done + progressCount) / out.sessionsRun;
    out.outcomes = {
        {"done", "Done", done},
        {"progress", "Progress", progressCount},
        {"letgo", "Let it go", counts[static_cast<int>(Insights::Bucket::letGo)]},
        {"missed", "Missed", counts[static_cast<int>(Insights::Bucket::missed)]},
    };

    out.driftCount = static_cast<int>(drifts.size());
    long long totalSeconds = 0;
    std::map<std::string, std::pair<int, long long>> perSource; // count, seconds
    for (const auto& row : drifts) {
        // A missing or negative duration adds no time, but the drift still counts for driftCount
        // and for its source.
        const long long seconds = row.duration_seconds && *row.duration_seconds > 0 ? *row.duration_seconds : 0;
        totalSeconds += seconds;
        auto& source = perSource[Insights::driftSourceName(row)];
        ++source.first;
        source.second += seconds;
    }
    // The total and each source are floored to minutes separately, so two sources of 90 s each
    // show 1 and 1 against a total of 3.
    out.driftMinutes = static_cast<int>(totalSeconds / 60);
    std::vector<InsightsData::DriftSource> sources;
    for (const auto& [name, totals] : perSource) sources.push_back({name, totals.first, static_cast<int>(totals.second / 60)});
    // Most drifts first, ties by name; the top source is read before the list is cut to five.
    std::stable_sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) {
        if (a.count != b.count) return a.count > b.count;
        return a.name < b.name;
    });
    if (!sources.empty()) {
        out.topDriftSource = sources.front().name;
        out.topDriftCount = sources.front().count;
    }
    if (sources.size() > 5) sources.resize(5);
    out.driftSources = std::move(sources);

    if (guard > 0) out.byMode.push_back({"guard", guard});
    if (contract > 0) out.byMode.push_back({"contract", contract});

    for (int index = 0; index < 4; ++index) {
        // Week index i covers [now - (4-i) weeks, now - (3-i) weeks), so index 3 ends at now and a
        // start at or after now falls in no week.
        const double start = nowSeconds - (4 - index) * kInsightsWeekSeconds;
        const double end = nowSeconds - (3 - index) * kInsightsWeekSeconds;
        InsightsData::WeekPoint week;
        week.index = index;
        week.start = now - std::chrono::seconds(static_cast<long long>((4 - index) * kInsightsWeekSeconds));
        for (const auto& session : dated) {
            if (session.start < start || session.start >= end) continue;
            ++week.sessions;
            if (insightsMoves(insightsResultCode(*session.row))) ++week.moved;
        }
        out.weeks.push_back(week);
    }

    const InsightsReadiness::Progress readiness = InsightsReadiness::progress(history);
    out.personalizationReady = readiness.ready;
    out.sessionsToward = readiness.sessions;
    out.daysToward = readiness.days;

    if (out.sessionsRun == 0) {
        out.takeaway = "No finished sessions in the last 30 days yet. Start one and Zelkor will begin learning your patterns.";
    } else if (readiness.ready) {
        const long long percent = insightsRoundHalfAway(100.0 * out.completionRate);
        out.takeaway = std::to_string(done + progressCount) + " of " + std::to_string(out.sessionsRun) + " sessions moved the work ("
            + std::to_string(percent) + "%).";
        // A source is named only when it drew two or more drifts; otherwise a drift total of at
        // least a minute is mentioned instead.
        if (out.topDriftSource && out.topDriftCount >= 2) {
            out.takeaway += " " + *out.topDriftSource + " pulled you off most, " + std::to_string(out.topDriftCount) + " times.";
        } else if (totalSeconds >= 60) {
            out.takeaway += " " + std::to_string(out.driftMinutes) + "m of drift caught.";
        }
    } else {
        out.takeaway = InsightsReadiness::waitingLine(readiness.sessions, readiness.days);
    }
    return out;
}
