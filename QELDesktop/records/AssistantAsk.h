#pragma once

#include <string_view>

// A cheap local guess, from fixed phrase lists, at what a message to the
// coach asks for. Pure; safe from any thread.
namespace AssistantAsk {

enum class Kind {
    shaping,  // a piece of work to shape
    day,      // a question about today or the day's plan
    review,   // a question about past sessions or progress
    question, // any other question
};

Kind kind(std::string_view text);

} // namespace AssistantAsk
