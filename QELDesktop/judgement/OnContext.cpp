/*
 * Ranks where a session's time went inside a window. Each activity segment is clipped to the
 * window, and its overlap is sorted into in-context, vouched, drifted, rejected, between,
 * judged-relevant, uncertain or unexplained time. Per-label Row records collect these sums, which
 * decide whether an on-work share is reported or the session is flagged as having gone mostly to
 * one other subject. The optional judged and between timelines are consulted only for segments
 * that no list has settled. The result also carries a five-entry breakdown, the judged subjects
 * ranked by active time, and totals for idle, typing and characters.
 */
#include "judgement/OnContext.h"

#include "platform/Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace OnContext {

namespace {

// Ten minutes in milliseconds. This is the least scored time before a missed expectation is
// considered. When neutral or between time exists, it is also the least scored time before a share
// is given.
constexpr double kTenMinutes = 600000;
// A missed expectation is considered only when on-context time is at most this fraction of scored
// time.
constexpr double kMissedShareAtMost = 0.35;
// The largest unexplained subject must also fill at least this fraction of scored time.
constexpr double kMissedSubjectFrom = 0.5;
constexpr std::size_t kBreakdown = 5;

// Lowercased then trimmed, so rejected entries match list entries regardless of case and
// surrounding blanks.
std::string normalised(std::string_view entry) { return Utf8Text::trimmed(Utf8Text::lowercased(entry)); }

std::vector<std::string> withoutRejected(const std::vector<std::string>& list, const std::set<std::string>& rejected)
{
    // Kept entries keep their original spelling; only the comparison key is normalised.
    if (rejected.empty()) return list;
    std::vector<std::string> out;
    for (const auto& entry : list) {
        if (!rejected.count(normalised(entry))) out.push_back(entry);
    }
    return out;
}

// Totals for one label across all of its segments. ms is the clipped overlap, and the other times
// are parts of it.
struct Row {
    // judgedActiveMs scales each judged part by its segment's non-idle fraction.
    double ms = 0, onMs = 0, judgedMs = 0, judgedActiveMs = 0, neutralMs = 0, betweenMs = 0;
    // inContext holds only while every stretch so far was in context. drifted and vouched become
    // true once any stretch was.
    bool inContext = false, drifted = false, vouched = false;
    std::int64_t visits = 0;
    std::map<std::string, double> docs;
    // docOrder keeps titles in first-seen order, so a tie in docs time goes to the earliest title.
    std::vector<std::string> docOrder;
};

} // namespace

OnContextResult compute(const std::vector<ActivitySegment>& segments, double windowStart, double windowEnd,
    const std::vector<std::string>& expectedApps, const std::vector<std::string>& expectedWebsites,
    const std::vector<std::string>& learnedAllow, const std::vector<std::string>& driftSubjects,
    const std::vector<std::string>& rejectedSubjects, const std::vector<std::string>& vouchedSubjects,
    const std::optional<JudgedTimeline>& judged, const std::optional<NotADestination::Timeline>& between,
    const BrowserCatalog& browsers)
{
    // Step 1: rejected entries leave every list they are in.
    std::set<std::string> rejected;
    for (const auto& entry : rejectedSubjects) {
        // Entries that normalise to empty are dropped, so a blank rejected entry removes nothing.
        if (auto key = normalised(entry); !key.empty()) rejected.insert(std::move(key));
    }
    const auto apps = withoutRejected(expectedApps, rejected);
    const auto websites = withoutRejected(expectedWebsites, rejected);
    const auto learned = withoutRejected(learnedAllow, rejected);
    const auto vouchedList = withoutRejected(vouchedSubjects, rejected);
    // With only vouched entries this stays false, so no time counts as on and no share is
    // computed.
    const bool hasExpected = !apps.empty() || !websites.empty() || !learned.empty();
    // An empty timeline is treated as absent.
    const bool useJudged = judged && !judged->marks.empty();
    const bool useBetween = between && !between->marks.empty();

    OnContextResult result;
    result.hasExpected = hasExpected;
    std::map<std::string, Row> rows;
    std::vector<std::string> order;
    double total = 0, idle = 0, on = 0, vouched = 0, judgedTotal = 0, neutral = 0, betweenTotal = 0, judgedActive = 0, neutralActive = 0;
    double typing = 0, chars = 0;

    // Step 2: every segment in order.
    for (const auto& segment : segments) {
        // The segment is clipped to the window. A segment from 0 to 8 min against a window
        // starting at 2 min gives a 6 min overlap.
        const double start = std::max(windowStart, segment.startedAt);
        const double end = std::min(windowEnd, segment.endedAt);
        const double overlap = end - start;
        // The negated test also skips a NaN overlap.
        if (!(overlap > 0)) continue;

        // Drift entries are matched as learned entries, independently of whether the segment is in
        // context.
        const bool inContext = hasExpected && segmentInContext(segment, apps, websites, learned);
        const bool drifted = !driftSubjects.empty() && segmentInContext(segment, {}, {}, driftSubjects);
        bool isVouched = false;
        bool settled = false;
        // Precedence is in context, then vouched, then drifted. Vouched time is counted only for
        // segments that are not already in context.
        if (inContext) {
            settled = true;
        } else if (!vouchedList.empty() && segmentInContext(segment, {}, {}, vouchedList)) {
            isVouched = settled = true;
            vouched += overlap;
        } else {
            settled = drifted;
        }
        // A segment of a rejected subject is settled here too, so its time stays out of the judged
        // and between totals.
        if (!settled && !rejectedSubjects.empty()) settled = segmentInContext(segment, {}, {}, rejectedSubjects);

        double betweenPart = 0, judgedPart = 0, neutralPart = 0;
        // Only unsettled segments reach the timelines. Judged time therefore never overlaps
        // in-context time, and adding it to on never counts anything twice.
        if (!settled && (useBetween || useJudged)) {
            const auto subject = JudgedTimeline::subject(segment, browsers);
            std::vector<NotADestination::Interval> toJudge{{start, end}};
            if (useBetween && subject) {
                const auto intervals = between->intervals(*subject, start, end);
                for (const auto& [from, to] : intervals) betweenPart += to - from;
                // Judging then runs only over what remainder leaves of the stretch, not over the
                // whole stretch.
                toJudge = NotADestination::Timeline::remainder(start, end, intervals);
            }
            if (useJudged && subject) {
                for (const auto& [from, to] : toJudge) {
                    for (const auto& piece : judged->pieces(*subject, from, to)) {
                        // Relevant pieces add to judged time and uncertain pieces add to neutral
                        // time. Other verdicts add nothing and stay unexplained.
                        if (piece.verdict == JudgedTimeline::Verdict::relevant) judgedPart += piece.ms;
                        if (piece.verdict == JudgedTimeline::Verdict::uncertain) neutralPart += piece.ms;
                    }
                }
            }
        }

        const double length = segment.endedAt - segment.startedAt;
        // The share of the segment inside the window scales idle time, typing and characters. A 10
        // min segment with 4 min inside and 5 min idle gives 0.4 and an idle part of 2 min, capped
        // at the overlap.
        const double fraction = length > 0 ? overlap / length : 1;
        double idlePart = 0;
        if (segment.idleMs && length > 0 && *segment.idleMs > 0) idlePart = std::min(*segment.idleMs * fraction, overlap);
        idle += idlePart;
        // hasEffort is set whenever the field is present, even when it is zero.
        if (segment.typingMs) {
            result.hasEffort = true;
            if (*segment.typingMs > 0) typing += std::min(*segment.typingMs * fraction, overlap);
        }
        if (segment.charsAdded) {
            result.hasEffort = true;
            if (*segment.charsAdded > 0) chars += *segment.charsAdded * fraction;
        }
        if (inContext) on += overlap;
        // Judged-relevant time counts as on only when expected entries exist.
        if (hasExpected) on += judgedPart;

        const std::string label = segLabel(segment);
        // order records labels in first-seen order; it decides ties later.
        if (!rows.count(label)) order.push_back(label);
        // This is the non-idle fraction of the overlap; overlap is positive here.
        const double active = (overlap - idlePart) / overlap;
        Row& row = rows[label];
        row.ms += overlap;
        row.judgedMs += judgedPart;
        row.judgedActiveMs += judgedPart * active;
        row.neutralMs += neutralPart;
        row.betweenMs += betweenPart;
        if (inContext) row.onMs += overlap;
        row.visits += 1;
        // Once a stretch is out of context, onMs stays below ms, so the flag never returns to
        // true.
        row.inContext = row.onMs == row.ms;
        row.drifted = row.drifted || drifted;
        row.vouched = row.vouched || isVouched;
        // Time is summed per trimmed document title; blank titles are ignored.
        if (const std::string doc = Utf8Text::trimmed(segment.docTitle.value_or("")); !doc.empty()) {
            if (!row.docs.count(doc)) row.docOrder.push_back(doc);
            row.docs[doc] += overlap;
        }

        total += overlap;
        judgedTotal += judgedPart;
        neutral += neutralPart;
        betweenTotal += betweenPart;
        judgedActive += judgedPart * active;
        neutralActive += neutralPart * active;
    }

    // Step 3: whether a share is given, or the time mostly went elsewhere.
    double scored = total - vouched - neutral - betweenTotal;
    bool shareGiven = false;
    if (hasExpected) {
        // Scored time is clamped at zero before it is used as a divisor.
        if (scored < 0) scored = 0;
        bool missed = false;
        // Example: with 60 min scored and 15 min on, the share is 0.25. That is at most 0.35, so
        // the largest unexplained subject is sought.
        if (scored >= kTenMinutes && on / scored <= kMissedShareAtMost) {
            const Row* best = nullptr;
            const std::string* bestLabel = nullptr;
            double bestTime = 0;
            for (const auto& label : order) {
                const Row& row = rows[label];
                // Rows that were fully in context, or drifted or vouched at any stretch, can never
                // be the missed subject.
                if (row.inContext || row.drifted || row.vouched) continue;
                // Unexplained time is what no timeline accounted for.
                const double unexplained = row.ms - row.neutralMs - row.judgedMs - row.betweenMs;
                // The strict comparison keeps the earliest-seen label when two rows tie.
                if (unexplained > bestTime) {
                    best = &row;
                    bestLabel = &label;
                    bestTime = unexplained;
                }
            }
            // Continuing the example, an unexplained 35 min out of 60 gives 0.58, at least 0.5, so
            // the expectation is missed and no share is given.
            if (best && bestTime / scored >= kMissedSubjectFrom) {
                missed = true;
                result.expectationMissed = true;
                result.missedSubject = *bestLabel;
                result.missedMs = bestTime;
            }
        }
        if (!missed) {
            // When between or neutral time exists and less than ten minutes remain scored, no
            // share is given.
            result.neutralLeftTooLittle = (betweenTotal > 0 || neutral > 0) && scored < kTenMinutes;
            shareGiven = !result.neutralLeftTooLittle;
        }
    }
    if (shareGiven) {
        // Example: 60 min scored with 15 min on gives offMs of 45 min and pct of 0.25. pct stays
        // absent when scored is zero.
        result.offMs = std::max(0.0, scored - on);
        if (scored > 0) result.pct = on / scored;
    }

    // Step 4: the breakdown, most time first, ties in first-seen order.
    std::vector<OnContextResult::Subject> subjects;
    for (const auto& label : order) {
        const Row& row = rows[label];
        std::optional<std::string> doc;
        double docTime = 0;
        for (const auto& title : row.docOrder) {
            // The strict comparison gives a tie to the title seen first.
            if (row.docs.at(title) > docTime) {
                doc = title;
                docTime = row.docs.at(title);
            }
        }
        subjects.push_back({label, row.ms, row.inContext, row.drifted, row.vouched, row.visits, doc});
    }
    // The stable sort keeps first-seen order for equal times; the breakdown is then cut to five
    // entries.
    std::stable_sort(subjects.begin(), subjects.end(), [](const auto& a, const auto& b) { return a.ms > b.ms; });
    if (subjects.size() > kBreakdown) subjects.resize(kBreakdown);

    // Step 5: the judged subjects, most judged active time first.
    for (const auto& label : order) {
        const Row& row = rows[label];
        if (row.judgedMs > 0) result.judgedSubjects.push_back({label, row.judgedMs, row.judgedActiveMs});
    }
    // The judged list is not truncated, and ties keep first-seen order.
    std::stable_sort(result.judgedSubjects.begin(), result.judgedSubjects.end(), [](const auto& a, const auto& b) { return a.activeMs > b.activeMs; });

    result.totalMs = total;
    result.activeMs = std::max(0.0, total - idle);
    result.onMs = on;
    result.vouchedMs = vouched;
    result.judgedMs = judgedTotal;
    result.neutralMs = neutral;
    result.judgedActiveMs = judgedActive;
    result.neutralActiveMs = neutralActive;
    result.betweenMs = betweenTotal;
    // Typing is rounded to whole milliseconds. Characters are rounded and floored at zero.
    result.typingMs = std::round(typing);
    result.charsAdded = std::max(0.0, std::round(chars));
    result.breakdown = std::move(subjects);
    return result;
}

} // namespace OnContext
