#pragma once

#include "kit/Palette.h"
#include "start_closeout/CloseOutVerdict.h"

#include <cstdint>
#include <optional>
#include <string>

class CloseOutModel;

// What the close-out's screens say and in which colour, decided from the
// model's fields. Pure.
namespace CloseOutWords {

struct Ink {
    std::string text;
    Palette::Color color;
    bool operator==(const Ink&) const = default;
};

// "Did you reach the finish line?" with a definition of done, else "How did it go?".
std::string pickTitle(bool hasDefinitionOfDone);
// The title in curly quotes, then " (" series ")" when there is a series.
std::string sessionLine(const std::string& title, const std::string& series);
std::string keyHint(const std::optional<std::string>& cursor);
// The read block without a read: too short under five minutes.
std::string noReadLine(std::int64_t elapsedMinutes);
std::string confidenceSentence(SessionRead::Confidence confidence);

// The recap's eyebrow: kept (in the live colour) for "completed" and
// "meaningful_progress", else "Session closed".
Ink eyebrow(const std::optional<std::string>& outcome);
// The headline already begins with the chip's label (any letter case).
bool chipRepeatsRecap(const std::optional<std::string>& outcome);
// Planned against actual, only with a planned length and some minutes.
std::optional<std::string> plannedLine(std::optional<std::int64_t> plannedMinutes, std::int64_t elapsedMinutes);

// The recap's reading line: the spinner while the observation loads, the
// observation, or the reason there is no momentum score.
struct ReadingLine {
    enum class Kind { none, loading, observation, reason };
    Kind kind = Kind::none;
    std::string text;
    bool operator==(const ReadingLine&) const = default;
};
ReadingLine readingLine(const CloseOutModel& model);
// The insight line, when it says something the observation does not.
std::optional<std::string> insightLine(const CloseOutModel& model);
// Under the ticked allow box.
std::string allowConfirmation(const std::string& reason);

// The momentum ring: live from 75, on-plate ink from 45, else the second ink.
Palette::Color momentumColor(std::int64_t score);
std::string momentumAccessibleLabel(std::int64_t score);

} // namespace CloseOutWords
