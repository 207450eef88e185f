#pragma once

#include "records/CoachPrepare.h"

#include <string>
#include <variant>

// How a start the coach asked for went: the coach must decide with the
// user first, it failed (with the sentence to show), it started, or the
// main window's start sheet took it over.
struct StartOutcome {
    struct Decide {
        CoachPrepare prepare;
        bool operator==(const Decide&) const = default;
    };
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };
    struct Started {
        bool operator==(const Started&) const = default;
    };
    struct Window {
        bool operator==(const Window&) const = default;
    };

    std::variant<Decide, Failed, Started, Window> value;

    bool operator==(const StartOutcome&) const = default;
};
