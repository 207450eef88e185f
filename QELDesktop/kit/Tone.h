#pragma once

#include <optional>
#include <string>
#include <string_view>

// The program's voice lines at four moments of a session. Each line is
// chosen by its inputs alone: no randomness, no rotation. Pure functions.
namespace Tone {

struct Card {
    std::string title;
    std::string body;
    bool operator==(const Card&) const = default;
};

// A card's title and body as the one line the coach types out.
std::string driftLine(std::string_view title, std::string_view body);
// The block overlay's card; `detail` names what the user has been on.
Card blockCard(std::string_view detail, int minutes, bool witnessed);
// The notification at the end of a session.
Card sessionEnded(int slips);
// The notification for a session started on the phone; `minutes` until its
// planned end, when known.
Card startedElsewhere(std::optional<int> minutes);

} // namespace Tone
