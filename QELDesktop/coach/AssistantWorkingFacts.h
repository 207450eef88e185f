#pragma once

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
};
