#pragma once

#include <optional>
#include <string>

// One stretch of foreground activity as the recap loaders build it from
// the stored activity events. Times are milliseconds since 1970, durations
// milliseconds.
struct ActivitySegment {
    double startedAt = 0;
    double endedAt = 0;
    std::optional<std::string> appBundle;
    std::optional<std::string> appName;
    std::optional<std::string> windowTitle; // for a browser, possibly the page's host
    std::optional<double> idleMs;
    std::optional<std::string> docTitle;
    std::optional<double> typingMs;
    std::optional<double> charsAdded;
};
