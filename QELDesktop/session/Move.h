#pragma once

#include "platform/Clock.h"

#include <string>

// One step of a session's work ("move"), as the program holds it.
struct Move {
    enum class State { pending, done };

    std::string id;
    std::string text;
    State state = State::pending;
    WallTime at;

    bool operator==(const Move&) const = default;
};
