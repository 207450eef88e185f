/*
 * Builds three report replies from the user's sessions, commitments, events and shaping records.
 * weekly covers today and the six days before it in the user's zone, and monthly starts at the
 * first of the current month. calibration adds each line only once enough data exists for it.
 * Counting queries go through count, which gives 0 when no row comes back. kCompletedSince is a
 * shared SQL tail that binds the user id, then a start time in milliseconds.
 */
#include "functions/ReportActions.h"

#include "JsonRead.h"
#include "WireTime.h"
#include "db/Database.h"
#include "functions/Brain.h"
#include "functions/UserDay.h"
#include "session/SessionStore.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace {

// Indexed by month number minus one.
constexpr const char* kMonths[] = {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
    "November", "December"};

bool moved(const std::string& state) { return state == "completed" || state == "progressed"; }

// plural(1, "session", "sessions") gives "1 session"; plural(0, ...) gives "0 sessions".
std::string plural(std::int64_t count, const char* one, const char* many) { return std::to_string(count) + " " + (count == 1 ? one : many); }

std::int64_t count(Database& db, const std::string& sql, const std::vector<DbValue>& params)
{
    auto statement = db.prepare(sql);
    statement.bindAll(params);
    // No row yields 0 rather than an error.
    return statement.step() ? statement.integer(0) : 0;
}

// Commitments the user completed at or after `fromMs`; when it was
// completed is its recorded time, else its last change.
constexpr const char* kCompletedSince =
    "FROM commitments WHERE user_id = ? AND status = 'completed' AND coalesce(json_extract(data, '$.completedAt'), updated_at) >= ?";

std::string clock(std::int64_t minutes)
{
    char text[8];
    // clock(545) gives "09:05". The buffer holds "HH:MM" plus its terminator for any value under
    // 24 * 60, which calibration enforces.
    std::snprintf(text, sizeof text, "%02d:%02d", int(minutes / 60), int(minutes % 60));
    return text;
}

} // namespace

void ReportActions::registerWith(Brain& brain)
{
    brain.add("get_weekly", [this](const BrainCall& call) { return weekly(call); });
    brain.add("get_monthly", [this](const BrainCall& call) { return monthly(call); });
    brain.add("get_calibration", [this](const BrainCall& call) { return calibration(call); });
}

BrainReply ReportActions::weekly(const BrainCall& call)
{
    const auto& userId = call.caller.userId;
    // Start of today in the user's zone minus six days, so the window spans seven calendar days
    // including today.
    const std::int64_t from = UserDay::startMs(call.today, call.tzOffsetMinutes) - 6 * UserDay::kDayMs;
    const auto sessions = sessions_.finishedSince(userId, from);

    std::int64_t movedCount = 0;
    std::map<std::string, std::int64_t> perOutcome;
    std::string focus; // the most sessions; of equal counts, the one served last
    for (const auto& session : sessions) {
        movedCount += moved(session.state) ? 1 : 0;
        // Sessions without an outcome still count toward finished and moved, but not toward focus.
        if (session.outcome.empty()) continue;
        const auto served = ++perOutcome[session.outcome];
        // Focus changes only when a count strictly exceeds the current focus's count. For outcomes
        // B, A, A, B, focus becomes A, the first to reach 2.
        if (focus.empty() || served > perOutcome[focus]) focus = session.outcome;
    }
    // Counts every commitment created in the window, whatever its status.
    const std::int64_t made = count(db_, "SELECT count(*) FROM commitments WHERE user_id = ? AND created_at >= ?", {userId, from});
    const std::int64_t kept = count(db_, std::string("SELECT count(*) ") + kCompletedSince, {userId, from});

    const auto finished = std::int64_t(sessions.size());
    std::string text;
    // With no finished sessions the text stays empty, but the report numbers are still sent.
    if (finished > 0) {
        text = "This week you finished " + plural(finished, "session", "sessions") + ", and " + std::to_string(movedCount) + " moved the work forward. You made "
            + plural(made, "commitment", "commitments") + " and kept " + std::to_string(kept) + ".";
    }
    return {Json{{"text", text}, {"report", {{"sessions", finished}, {"moved", movedCount}, {"made", made}, {"kept", kept}, {"focusLabel", focus}}}}, {}};
}

BrainReply ReportActions::monthly(const BrainCall& call)
{
    const auto& userId = call.caller.userId;
    const std::string first = UserDay::firstOfMonth(call.today);
    const std::int64_t from = UserDay::startMs(first, call.tzOffsetMinutes);

    Json done = Json::array();
    // The title falls back from title to outcomeStatement to a fixed label. The newest completions
    // come first, at most kMonthTitles of them.
    auto titles = db_.prepare(std::string("SELECT coalesce(json_extract(data, '$.title'), json_extract(data, '$.outcomeStatement'), 'A commitment') ")
        + kCompletedSince + " ORDER BY coalesce(json_extract(data, '$.completedAt'), updated_at) DESC LIMIT ?");
    titles.bindAll({userId, from, std::int64_t(kMonthTitles)});
    while (titles.step()) done.push_back(titles.text(0));

    const std::int64_t made = count(db_, "SELECT count(*) FROM commitments WHERE user_id = ? AND created_at >= ?", {userId, from});
    const auto finished = std::int64_t(sessions_.finishedSince(userId, from).size());
    // first is "yyyy-MM-dd", so digits 5–6 give the month; "03" picks kMonths[2], "March",
    // followed by the year.
    const int month = std::stoi(first.substr(5, 2));
    const std::string label = std::string(kMonths[month - 1]) + " " + first.substr(0, 4);
    // emittable is true only when at least one commitment was completed since the first of the
    // month.
    return {Json{{"emittable", !done.empty()}, {"record", {{"monthLabel", label}, {"done", done}, {"made", made}, {"finished", finished}}}}, {}};
}

BrainReply ReportActions::calibration(const BrainCall& call)
{
    const auto& userId = call.caller.userId;
    Json lines = Json::object();

    // The usual first-open time: the median of the recent opens, once they
    // fall on enough different days.
    std::set<std::string> days;
    std::vector<std::int64_t> minutes;
    // Only the 60 newest opens are considered.
    auto opens = db_.prepare("SELECT props, at FROM events WHERE user_id = ? AND name = 'mac_opened' ORDER BY at DESC LIMIT 60");
    opens.bind(1, userId);
    while (opens.step()) {
        // Parsed with exceptions off, so a malformed props text does not throw here.
        const Json props = Json::parse(opens.text(0), nullptr, false);
        const auto minute = JsonRead::integer(props, "minutesFromMidnight");
        // Minutes outside 0..1439 are skipped and add no day.
        if (!minute || *minute < 0 || *minute >= 24 * 60) continue;
        minutes.push_back(*minute);
        // The day comes from props, or from the event time in the user's zone. The set collapses
        // several opens on one day into one.
        days.insert(JsonRead::string(props, "dayKey").value_or(WireTime::dayKey(opens.integer(1), call.tzOffsetMinutes)));
    }
    if (int(days.size()) >= kRhythmDays) {
        // nth_element puts the median at the middle index; with an even count it takes the upper
        // middle. For 480, 500, 540, 600 it picks 540, shown as "09:00".
        std::nth_element(minutes.begin(), minutes.begin() + std::ptrdiff_t(minutes.size() / 2), minutes.end());
        lines["rhythm"] = "You usually start your day around " + clock(minutes[minutes.size() / 2]) + ".";
    }

    // Start time 0 takes every finished session. The closeout line looks at the first up to 20 in
    // the order finishedSince returns them.
    const auto sessions = sessions_.finishedSince(userId, 0);
    if (int(sessions.size()) >= kCloseoutSessions) {
        const auto recent = std::min<std::size_t>(sessions.size(), 20);
        const auto movedCount = std::count_if(sessions.begin(), sessions.begin() + std::ptrdiff_t(recent), [](const auto& s) { return moved(s.state); });
        lines["closeout"] = "Of your last " + plural(std::int64_t(recent), "session", "sessions") + ", " + std::to_string(movedCount) + " moved the work forward.";
    }

    const std::int64_t shaped = count(db_, "SELECT count(*) FROM shaping_records WHERE user_id = ?", {userId});
    if (shaped >= kShapingRecords) {
        // Only records whose payload outcome is exactly 'added' count as ending with work added.
        const std::int64_t added = count(db_, "SELECT count(*) FROM shaping_records WHERE user_id = ? AND json_extract(payload, '$.outcome') = 'added'", {userId});
        lines["shaping"] = "Of your " + plural(shaped, "shaping conversation", "shaping conversations") + ", " + std::to_string(added) + " ended with work added.";
    }
    return {Json{{"lines", lines}}, {}};
}
