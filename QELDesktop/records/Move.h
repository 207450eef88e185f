#pragma once

#include "platform/Clock.h"

#include <string>

// One step of a commitment's work. The step list's rules (parsing the wire
// rows, the standing step) live with the session engine; this is the value
// that session views and pick-up reads carry.
struct Move {
    enum class State { pending, done };

    std::string id;
    std::string text; // one trimmed line of plain text
    State state = State::pending;
    WallTime at; // pending: when it was added; done: when it was marked done

    bool operator==(const Move&) const = default;
};
