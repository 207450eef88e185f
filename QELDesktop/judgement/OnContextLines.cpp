/*
 * Turns an OnContextResult and raw segments into short display strings: formatted minutes and
 * counts, shortened document titles, the recap, effort, vouched and judged sentences, a judged
 * candidate, and a compact trajectory of subjects over time. Each line builder returns nothing
 * when its figures fall below a minute or another floor, so only lines with content come back.
 * trajectory builds the states that trajectoryLine joins with arrows. Durations arrive in
 * milliseconds and are rounded half away from zero through llround.
 */
#include "judgement/OnContext.h"

#include "platform/Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <unicode/uchar.h>

namespace OnContext {

namespace {

constexpr double kMinute = 60000;
// A segment with less than 20 s inside the window leaves no trajectory step.
constexpr double kShortestStep = 20000;
// Titles longer than 28 characters are cut. The cut moves back to the last space only when at
// least 12 characters remain before that space.
constexpr std::size_t kDocCut = 28;
constexpr std::size_t kDocSpaceFrom = 12;
constexpr std::size_t kMaxSteps = 5;
constexpr std::size_t kMaxCandidateLabel = 120;

// llround rounds halves away from zero.
std::int64_t rounded(double value) { return static_cast<std::int64_t>(std::llround(value)); }

bool isControlOrFormat(char32_t c)
{
    // Uses ICU general categories; control and format characters make a label unusable as a
    // candidate.
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

} // namespace

std::string fmtMin(double ms)
{
    // Example: 3,900,000 ms is 65 min, which gives "1h 5m". Up to 59 minutes the result reads "N
    // min".
    const std::int64_t minutes = rounded(ms / kMinute);
    if (minutes > 59) return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m";
    return std::to_string(minutes) + " min";
}

std::string fmtCount(double value)
{
    // Negative values show as 0. A comma goes before each digit where the remaining digit count is
    // a multiple of three, so 1234567 becomes 1,234,567.
    const std::string digits = std::to_string(std::max<std::int64_t>(0, rounded(value)));
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string shortDoc(std::string_view title)
{
    const std::string trimmed = Utf8Text::trimmed(title);
    // Lengths are counted in characters, not bytes.
    if (Utf8Text::length(trimmed) <= kDocCut) return trimmed;
    // The cut falls between characters, never inside one.
    std::string cut = Utf8Text::prefix(trimmed, kDocCut);
    // Cutting back to the space avoids ending mid-word, unless that would leave fewer than 12
    // characters.
    if (const auto space = cut.rfind(' '); space != std::string::npos && Utf8Text::length(std::string_view(cut).substr(0, space)) >= kDocSpaceFrom)
        cut.erase(space);
    while (!cut.empty() && (cut.back() == ' ' || cut.back() == '\t' || cut.back() == '\n')) cut.pop_back();
    return cut + "...";
}

std::optional<std::string> recapLine(const OnContextResult& result)
{
    if (result.totalMs <= 0 || result.breakdown.empty()) return std::nullopt;
    std::string line;
    // Only the top two breakdown entries appear, and only the first shows its document.
    for (std::size_t i = 0; i < std::min<std::size_t>(2, result.breakdown.size()); ++i) {
        const auto& subject = result.breakdown[i];
        if (i > 0) line += " \u00B7 ";
        line += subject.label;
        if (i == 0 && subject.doc) line += ", " + shortDoc(*subject.doc);
        line += " " + fmtMin(subject.ms);
        if (subject.visits >= 2) line += ", " + std::to_string(subject.visits) + " visits";
    }
    line += ".";
    // The active time is mentioned only when at least a minute was idle.
    if (result.totalMs - result.activeMs >= kMinute) line += " " + fmtMin(result.activeMs) + " active.";
    if (result.pct) {
        // The wording depends on whether judged time fed the on-work share.
        line += " " + std::to_string(rounded(*result.pct * 100)) + "% " + (result.judgedMs > 0 ? "on the work" : "in your expected tools") + ".";
    }
    return line;
}

std::optional<std::string> effortLine(const OnContextResult& result)
{
    if (!result.hasEffort) return std::nullopt;
    std::vector<std::string> parts;
    if (result.typingMs >= kMinute) parts.push_back(fmtMin(result.typingMs) + " typing");
    // Characters are mentioned only from 200 upward.
    if (result.charsAdded >= 200) parts.push_back(fmtCount(result.charsAdded) + " characters");
    if (parts.empty()) return std::nullopt;
    std::string line = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) line += ", " + parts[i];
    return line + ".";
}

std::optional<std::string> vouchedLine(const OnContextResult& result)
{
    if (result.vouchedMs < kMinute) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& subject : result.breakdown) {
        // Names come only from the breakdown. A vouched subject outside the top five adds to
        // vouchedMs but is not named.
        if (subject.vouched && names.size() < 2) names.push_back(subject.label);
    }
    if (names.empty()) return std::nullopt;
    std::string line = "Allowed for this session, not scored: " + names[0];
    if (names.size() > 1) line += ", " + names[1];
    return line + ", " + fmtMin(result.vouchedMs) + ".";
}

std::optional<std::string> judgedLine(const OnContextResult& result)
{
    if (result.judgedActiveMs < kMinute || result.judgedSubjects.empty()) return std::nullopt;
    const auto& first = result.judgedSubjects.front();
    // The front entry has the most active time because the list is sorted that way. more counts
    // the others with at least a minute active.
    const auto more = std::count_if(result.judgedSubjects.begin() + 1, result.judgedSubjects.end(), [](const JudgedSubject& s) { return s.activeMs >= kMinute; });
    std::string line = first.label + ", " + fmtMin(first.activeMs);
    if (more > 0) line += ", and " + std::to_string(more) + " more";
    return line + ": read as part of this work.";
}

std::optional<std::pair<std::string, std::int64_t>> judgedCandidate(const OnContextResult& result)
{
    if (result.judgedSubjects.empty()) return std::nullopt;
    const auto& first = result.judgedSubjects.front();
    if (first.activeMs < 10 * kMinute) return std::nullopt;
    const std::size_t length = Utf8Text::length(first.label);
    // The label must be 1 to 120 characters and must contain no control or format code points.
    if (length < 1 || length > kMaxCandidateLabel || Utf8Text::anyCodePoint(first.label, isControlOrFormat)) return std::nullopt;
    return std::pair{first.label, rounded(first.activeMs / kMinute)};
}

std::vector<TrajectoryState> trajectory(const std::vector<ActivitySegment>& segments, std::pair<double, double> window)
{
    std::vector<const ActivitySegment*> ordered;
    for (const auto& segment : segments) ordered.push_back(&segment);
    // The stable sort keeps input order for equal start times.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->startedAt < b->startedAt; });

    std::vector<TrajectoryState> steps;
    for (const auto* segment : ordered) {
        const double time = std::min(window.second, segment->endedAt) - std::max(window.first, segment->startedAt);
        // The negated test also drops a NaN time.
        if (!(time >= kShortestStep)) continue;
        const std::string subject = segLabel(*segment);
        // "Unknown" is segLabel's fallback and carries no subject.
        if (subject.empty() || subject == "Unknown") continue;
        std::optional<std::string> doc;
        if (const std::string title = Utf8Text::trimmed(segment->docTitle.value_or("")); !title.empty()) doc = shortDoc(title);
        // Only adjacent steps with the same subject and document are merged.
        if (!steps.empty() && steps.back().subject == subject && steps.back().doc == doc) {
            steps.back().ms += time;
            continue;
        }
        // The label shows the shortened document when there is one, else the subject.
        steps.push_back({doc.value_or(subject), subject, doc, time});
    }
    if (steps.size() <= kMaxSteps) return steps;

    // The first, the last and the three longest in between, in time order.
    std::vector<std::size_t> middle;
    for (std::size_t i = 1; i + 1 < steps.size(); ++i) middle.push_back(i);
    // Example: with 8 steps, indices 1 to 6 are ranked by time and the 3 longest are kept, with
    // earlier steps winning ties. Sorting the indices restores time order.
    std::stable_sort(middle.begin(), middle.end(), [&](std::size_t a, std::size_t b) { return steps[a].ms > steps[b].ms; });
    middle.resize(kMaxSteps - 2);
    std::sort(middle.begin(), middle.end());
    std::vector<TrajectoryState> out{steps.front()};
    for (const auto i : middle) out.push_back(steps[i]);
    out.push_back(steps.back());
    return out;
}

std::optional<std::string> trajectoryLine(const std::vector<TrajectoryState>& states)
{
    // A single state is no path, so no line is made.
    if (states.size() < 2) return std::nullopt;
    std::string line = states.front().label;
    for (std::size_t i = 1; i < states.size(); ++i) line += " \u2192 " + states[i].label;
    return line;
}

} // namespace OnContext
