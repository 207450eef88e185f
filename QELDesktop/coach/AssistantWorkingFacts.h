#pragma once

#include "platform/Clock.h"
#include "records/SessionView.h"
#include "shaping/DayDumpTurn.h"

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// What the coach was given for a turn, shown in its working panel.
struct AssistantWorkingFacts {
    std::optional<std::string> liveTitle;
    int openCount = 0;                     // commitments open today
    std::optional<std::string> clearUntil; // a time of day
    std::optional<std::string> pageTitle;
    std::optional<std::string> focus;      // the application in front
    std::optional<int> focusMinutes;
    int dumpTotal = 0;                     // items in today's brain dump
    int dumpChosen = 0;                    // of those, chosen for today

    bool operator==(const AssistantWorkingFacts&) const = default;

    // Nothing worth showing: the minutes in front and the chosen count say
    // nothing alone, while a calendar boundary counts even when its text is
    // empty.
    bool isEmpty() const;

    // Read now from the session view, what is in front ("app", "site",
    // "doc", "pageTitle", "minutes"), the next calendar boundary (shown
    // through `timeOfDay` only while it is ahead) and today's dump.
    static AssistantWorkingFacts of(const SessionView& view, const nlohmann::json* focus, std::optional<WallTime> boundary, WallTime now,
        const std::function<std::string(WallTime)>& timeOfDay, const std::optional<DayDumpTurn>& dump);
};
