/*
 * Turns close-out state into the words and palette colours its screens show. It keeps no state of
 * its own: each function reads only its arguments or a CloseOutModel passed in. Outcome codes are
 * compared as plain strings. readingLine and insightLine together decide what the recap says about
 * the session, and the insight is dropped when it would repeat the reading.
 */
#include "start_closeout/CloseOutWords.h"

#include "kit/Copy.h"
#include "session/SessionUI.h"
#include "start_closeout/CloseOutModel.h"

#include <algorithm>
#include <cctype>

namespace CloseOutWords {

namespace {

// Lowers byte by byte, casting to unsigned char first because std::tolower on a negative char
// value is undefined.
std::string closeOutWordsLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool closeOutWordsKept(const std::optional<std::string>& outcome)
{
    // Only these two codes count as kept; no outcome at all compares unequal to both, so it is not
    // kept.
    return outcome == "completed" || outcome == "meaningful_progress";
}

} // namespace

std::string pickTitle(bool hasDefinitionOfDone) { return hasDefinitionOfDone ? "Did you reach the finish line?" : "How did it go?"; }

std::string sessionLine(const std::string& title, const std::string& series)
{
    std::string line = "“" + title + "”";
    if (!series.empty()) line += " (" + series + ")";
    return line;
}

std::string keyHint(const std::optional<std::string>& cursor)
{
    if (!cursor) return "Arrow keys to choose, Return to record.";
    return "Arrow keys to choose. Return records “" + SessionUI::outcomeMeta(*cursor).label + "”.";
}

std::string noReadLine(std::int64_t elapsedMinutes)
{
    // Minutes become milliseconds and are compared with five minutes. 4 minutes gives 240000,
    // under 300000, so the too-short line; 5 gives exactly 300000 and so the other line.
    return elapsedMinutes * 60'000 < 300'000 ? "Too short for Zelkor to read. Your call." : "Zelkor has nothing to read this one from. Your call.";
}

std::string confidenceSentence(SessionRead::Confidence confidence)
{
    switch (confidence) {
    case SessionRead::Confidence::high: return "Clear read.";
    case SessionRead::Confidence::medium: return "Reasonably sure.";
    case SessionRead::Confidence::low: return "Not sure about this one.";
    }
    // Reached only for a value outside the three enumerators, which reads as the low-confidence
    // sentence.
    return "Not sure about this one.";
}

Ink eyebrow(const std::optional<std::string>& outcome)
{
    if (!closeOutWordsKept(outcome)) return {"Session closed", Palette::Color::onSessionInk2};
    return {outcome == "completed" ? "Commitment kept" : "Minimum kept", Palette::Color::live};
}

bool chipRepeatsRecap(const std::optional<std::string>& outcome)
{
    // A missing outcome is looked up as an empty code. Whatever the lookups return, an empty label
    // gives false, so an empty prefix never counts as a repeat.
    const std::string code = outcome.value_or("");
    const std::string label = closeOutWordsLower(Copy::outcomeLabel(code));
    const std::string recap = closeOutWordsLower(Copy::outcomeRecap(code));
    return !label.empty() && recap.starts_with(label);
}

std::optional<std::string> plannedLine(std::optional<std::int64_t> plannedMinutes, std::int64_t elapsedMinutes)
{
    // Both lengths must be positive: no plan, a zero plan or zero elapsed minutes gives no line,
    // so planned 30 with elapsed 0 shows nothing.
    if (!plannedMinutes || *plannedMinutes <= 0 || elapsedMinutes <= 0) return std::nullopt;
    return Copy::plannedVsActual(static_cast<int>(*plannedMinutes), static_cast<int>(elapsedMinutes));
}

ReadingLine readingLine(const CloseOutModel& model)
{
    using Kind = ReadingLine::Kind;
    // Order matters. Loading wins over everything, then a loaded observation. The no-momentum
    // reason shows only when there is no score and the recap is not still loading.
    if (model.observationLoading) return {Kind::loading, "Reading the session…"};
    if (model.observation) return {Kind::observation, *model.observation};
    const auto& reason = model.momentumNoneReason;
    if (!reason || model.momentum || model.recapLoading) return {};
    // With a read on screen, "too short" would contradict it.
    if (model.read && *reason == CloseOutModel::kTooShort) return {};
    return {Kind::reason, *reason};
}

std::optional<std::string> insightLine(const CloseOutModel& model)
{
    auto insight = model.oneInsight();
    // An insight equal to the observation is dropped, since readingLine already shows that text.
    if (!insight || insight == model.observation) return std::nullopt;
    return insight;
}

std::string allowConfirmation(const std::string& reason)
{
    // SessionReadWire::allowOffer defaults a missing reason to "override", which takes the second
    // wording.
    if (reason == "observed" || reason == "judged") return "Noted. It counts as that kind of work, and stays open during it.";
    return "Noted. It stays open for that kind of work.";
}

Palette::Color momentumColor(std::int64_t score)
{
    // Thresholds are inclusive: 75 is live, 74 down to 45 is the first ink, and 44 and below the
    // second.
    if (score >= 75) return Palette::Color::live;
    if (score >= 45) return Palette::Color::onSessionInk;
    return Palette::Color::onSessionInk2;
}

std::string momentumAccessibleLabel(std::int64_t score) { return "Momentum " + std::to_string(score) + " out of 100"; }

} // namespace CloseOutWords
