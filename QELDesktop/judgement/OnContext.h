#pragma once

#include "judgement/ActivitySegment.h"
#include "judgement/JudgedTimeline.h"
#include "judgement/NotADestination.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class BrowserCatalog;

// A subject with time the judged timeline called relevant.
struct JudgedSubject {
    std::string label;
    double ms = 0;
    double activeMs = 0; // scaled by each stretch's active fraction
    bool operator==(const JudgedSubject&) const = default;
};

// The after-the-fact ranking of a session's time. Durations in milliseconds.
struct OnContextResult {
    struct Subject {
        std::string label;
        double ms = 0;
        bool inContext = false; // every stretch was in context
        bool drifted = false;
        bool vouched = false;
        std::int64_t visits = 0;
        std::optional<std::string> doc; // its document with the most time
        bool operator==(const Subject&) const = default;
    };

    double totalMs = 0;
    double activeMs = 0;
    double onMs = 0;
    double offMs = 0;
    std::optional<double> pct; // share of scored time on the work, 0 to 1
    bool hasExpected = false;
    bool expectationMissed = false;
    std::optional<std::string> missedSubject;
    double missedMs = 0;
    double vouchedMs = 0;
    double judgedMs = 0;
    double neutralMs = 0;
    double judgedActiveMs = 0;
    double neutralActiveMs = 0;
    double betweenMs = 0;
    std::vector<JudgedSubject> judgedSubjects;
    bool neutralLeftTooLittle = false;
    double typingMs = 0;
    double charsAdded = 0;
    bool hasEffort = false;
    std::vector<Subject> breakdown; // the five subjects with the most time

    bool operator==(const OnContextResult&) const = default;
};

// Where a session's time went, after the fact: which segments belong to
// the work, the ranking of the time, the sentences of the recap and the
// path from one subject to the next. Pure; safe from any thread. Times are
// milliseconds since 1970; displayed figures round halves away from zero.
namespace OnContext {

// ---- Segment matching

// The bundle identifiers that count as browsers (lower case).
const std::set<std::string, std::less<>>& browserBundles();
// Words that name no service or application.
const std::set<std::string, std::less<>>& genericWords();

bool segmentInContext(const ActivitySegment& segment, const std::vector<std::string>& expectedApps,
    const std::vector<std::string>& expectedWebsites, const std::vector<std::string>& learnedAllow);
bool isHostLike(std::string_view text);
std::optional<std::string> segHost(const ActivitySegment& segment);
std::string segLabel(const ActivitySegment& segment);
std::vector<std::string> alternatives(std::string_view entry);
std::vector<std::string> allWords(std::string_view text);
std::vector<std::string> significantWords(std::string_view text);
bool hostMatches(const std::string& host, const std::string& alternative);

// ---- Ranking

// `browsers` tells the timelines' subject keys of browser pages apart.
OnContextResult compute(const std::vector<ActivitySegment>& segments, double windowStart, double windowEnd,
    const std::vector<std::string>& expectedApps, const std::vector<std::string>& expectedWebsites,
    const std::vector<std::string>& learnedAllow, const std::vector<std::string>& driftSubjects,
    const std::vector<std::string>& rejectedSubjects, const std::vector<std::string>& vouchedSubjects,
    const std::optional<JudgedTimeline>& judged, const std::optional<NotADestination::Timeline>& between,
    const BrowserCatalog& browsers);

// ---- Lines and trajectory

struct TrajectoryState {
    std::string label; // the document when there is one, else the subject
    std::string subject;
    std::optional<std::string> doc;
    double ms = 0;
    bool operator==(const TrajectoryState&) const = default;
};

std::optional<std::string> recapLine(const OnContextResult& result);
std::optional<std::string> effortLine(const OnContextResult& result);
std::optional<std::string> vouchedLine(const OnContextResult& result);
std::optional<std::string> judgedLine(const OnContextResult& result);
// The top judged subject with its judged active minutes, from ten minutes.
std::optional<std::pair<std::string, std::int64_t>> judgedCandidate(const OnContextResult& result);
std::vector<TrajectoryState> trajectory(const std::vector<ActivitySegment>& segments, std::pair<double, double> window);
std::optional<std::string> trajectoryLine(const std::vector<TrajectoryState>& states);
std::string fmtMin(double ms);
std::string fmtCount(double value);
std::string shortDoc(std::string_view title);

} // namespace OnContext
