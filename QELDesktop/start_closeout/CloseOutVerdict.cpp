/*
 * Derives the program's own read of a finished session from its on-context recap. `read` refuses
 * when the evidence is missing, too short, contradicted or mostly untracked; otherwise it suggests
 * meaningful or small progress with a confidence, and attaches at most two grounding lines built
 * from the recap and the drift count.
 */
#include "start_closeout/CloseOutVerdict.h"

#include <cmath>

std::string_view SessionRead::rawValue(Confidence confidence)
{
    switch (confidence) {
    case Confidence::low: return "low";
    case Confidence::medium: return "medium";
    case Confidence::high: return "high";
    }
    // Reached only for a value outside the enum, which reads as low.
    return "low";
}

namespace CloseOut::Verdict {

namespace {

constexpr double kVerdictMinuteMs = 60'000;

long long verdictRound(double value) { return std::llround(value); } // halves away from zero

bool verdictThinEffort(const OnContextResult& recap)
{
    // Thin means effort was measured, yet under a minute of typing and under 200 characters were
    // added over enough tracked time.
    return recap.hasEffort && recap.typingMs < kVerdictMinuteMs && recap.totalMs >= kThinEffortTrackedMs && recap.charsAdded < 200;
}

} // namespace

std::optional<SessionRead> read(const ReadInput& input)
{
    // Each refusal gives none, so no read is offered.
    if (!input.recap) return std::nullopt;
    const auto& recap = *input.recap;
    if (!recap.pct) return std::nullopt;
    if (recap.totalMs <= 0) return std::nullopt;
    if (input.elapsedMs < kMinimumActiveMs) return std::nullopt;
    if (evidenceContradicts(recap)) return std::nullopt;
    // Tracking that covers under a third of the active time says too little;
    // more tracked than elapsed never refuses.
    if (input.elapsedMs > 0) {
        const double untracked = (input.elapsedMs - recap.totalMs) / input.elapsedMs;
        if (untracked >= 0 && untracked > 2.0 / 3.0) return std::nullopt;
    }
    const double p = *recap.pct;
    const double total = recap.totalMs;
    // With 50 planned minutes the plan counts as reached from 40 minutes elapsed; no plan, or
    // zero, always counts.
    const bool planReached = !input.plannedMinutes || *input.plannedMinutes <= 0
        || input.elapsedMs >= static_cast<double>(*input.plannedMinutes) * kVerdictMinuteMs * 0.8;

    SessionRead out;
    // Only the two progress outcomes are ever suggested; 0.5 and above is meaningful.
    out.outcome = p >= 0.5 ? "meaningful_progress" : "small_progress";
    // Little tracked time caps confidence at low; high needs 0.8 or more, no drift and the plan
    // reached, falling to medium on thin effort.
    if (total < kMinimumActiveMs) out.confidence = SessionRead::Confidence::low;
    else if (p >= 0.8 && input.driftCount == 0 && planReached)
        out.confidence = verdictThinEffort(recap) ? SessionRead::Confidence::medium : SessionRead::Confidence::high;
    else if (p >= 0.5) out.confidence = SessionRead::Confidence::medium;
    else out.confidence = SessionRead::Confidence::low;
    out.lines = groundingLines(recap, input.driftCount);
    return out;
}

bool evidenceContradicts(const OnContextResult& recap)
{
    if (!recap.pct || recap.totalMs <= 0) return false;
    double caught = 0;
    bool any = false;
    // Sums time in subjects both in context and caught as drift; 20 of 40 tracked minutes gives
    // 0.5, which contradicts the read.
    for (const auto& subject : recap.breakdown) {
        if (subject.inContext && subject.drifted) {
            caught += subject.ms;
            any = true;
        }
    }
    return any && caught / recap.totalMs >= 0.5;
}

std::vector<std::string> groundingLines(const OnContextResult& focus, std::int64_t driftCount)
{
    std::vector<std::string> lines;
    if (focus.pct) {
        std::string names;
        int named = 0;
        for (const auto& subject : focus.breakdown) {
            // Names at most two subjects that were in context and not drifted, in breakdown order.
            if (named == 2) break;
            if (!subject.inContext || subject.drifted) continue;
            names += (named ? ", " : "") + subject.label;
            ++named;
        }
        // A pct of 0.736 gives "74%"; the wording depends on whether any judged time exists.
        lines.push_back(std::to_string(verdictRound(*focus.pct * 100)) + "% of your time was "
            + (focus.judgedMs > 0 ? "on the work" : "in your expected tools") + (named ? " (" + names + ")" : "") + ".");
    }
    if (auto effort = effortGroundingLine(focus)) lines.push_back(std::move(*effort));
    if (driftCount > 0)
        lines.push_back(driftCount == 1 ? std::string("Zelkor caught you off task once.")
                                        : "Zelkor caught you off task " + std::to_string(driftCount) + " times.");
    // Order is percentage, effort, drift, so with all three present the drift line is dropped.
    if (lines.size() > 2) lines.resize(2);
    return lines;
}

std::optional<std::string> effortGroundingLine(const OnContextResult& recap)
{
    // Needs effort data and either a full minute of typing or 200 characters.
    if (!recap.hasEffort || !(recap.typingMs >= kVerdictMinuteMs || recap.charsAdded >= 200)) return std::nullopt;
    std::optional<std::string> doc;
    // Prefers the first in-context subject with a document, then falls back to any subject with
    // one.
    for (const auto& subject : recap.breakdown) {
        if (subject.inContext && subject.doc) {
            doc = subject.doc;
            break;
        }
    }
    if (!doc) {
        for (const auto& subject : recap.breakdown) {
            if (subject.doc) {
                doc = subject.doc;
                break;
            }
        }
    }
    const std::string suffix = doc ? ", mostly in " + OnContext::shortDoc(*doc) : "";
    // Characters win when both qualify; typing time rounds halves up, so 90,000 ms reads "2 min".
    if (recap.charsAdded >= 200) return "You wrote " + OnContext::fmtCount(recap.charsAdded) + " characters" + suffix + ".";
    return "You were typing for " + std::to_string(verdictRound(recap.typingMs / kVerdictMinuteMs)) + " min of this session" + suffix + ".";
}

} // namespace CloseOut::Verdict
