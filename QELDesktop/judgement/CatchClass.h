#pragma once

#include <optional>
#include <string_view>

// How a foreground was caught. The judgement gives `floor`, `rule`, `dual`
// and `doorway`; the drift monitor gives `inferred` to what only the remote
// classifier flagged. The class sets the ladder's dwell, idle grace and
// typing hold, so it lives here, below the monitor, for every subsystem that
// speaks of catches.
namespace Ladder {

enum class CatchClass { floor, rule, inferred, dual, doorway };

std::string_view rawValue(CatchClass kind);

// Nothing for a text that is none of the five raw values.
std::optional<CatchClass> catchClass(std::string_view raw);

// `floor`, `rule` and `doorway`: the catch is sure, not a guess.
bool isCertain(CatchClass kind);

} // namespace Ladder
