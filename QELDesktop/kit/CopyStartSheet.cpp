/*
 * Builds the start sheet's status line and the quoted menu titles for editing or forgetting an
 * item.
 */
#include "kit/Copy.h"

namespace Copy {

std::string startSheetStatus(int fixes)
{
    // Zero or a negative number of fixes means nothing is outstanding.
    if (fixes <= 0) return "Ready to start";
    if (fixes == 1) return "Needs one fix";
    return "Needs " + std::to_string(fixes) + " fixes";
}

std::string startSheetEdit(std::string_view label) { return "Edit \u201C" + std::string(label) + "\u201D\u2026"; }

std::string startSheetForget(std::string_view label) { return "Forget \u201C" + std::string(label) + "\u201D"; }

} // namespace Copy
