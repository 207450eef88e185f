#pragma once

#include <string>

// One line under the coach's words after acts: done, failed or a note.
struct CoachResultLine {
    enum class Kind { done, failed, note };

    std::string text;
    Kind kind = Kind::done;

    bool operator==(const CoachResultLine&) const = default;
};
