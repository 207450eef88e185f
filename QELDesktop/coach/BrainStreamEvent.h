#pragma once

#include <string>
#include <vector>

// One event of a streamed planning reply, in the order the server produced
// it. `text` holds the words of say, thinking and ask, the complete reply
// (a JSON object) of done, and the reason of unavailable, which is for the
// log and never shown.
struct BrainStreamEvent {
    enum class Kind { say, thinking, ask, options, done, unavailable };

    Kind kind = Kind::unavailable;
    std::string text;
    std::vector<std::string> options; // options only

    bool operator==(const BrainStreamEvent&) const = default;
};
