/*
 * Builds fixed user-facing wording for session moments from counts, minutes and text. Singular or
 * plural forms and the joining punctuation are chosen from the inputs.
 */
#include "kit/Tone.h"

#include "platform/Utf8Text.h"

namespace Tone {

std::string driftLine(std::string_view title, std::string_view body)
{
    const std::string t = Utf8Text::trimmed(title);
    const std::string b = Utf8Text::trimmed(body);
    if (t.empty()) return b;
    if (b.empty()) return t;
    // A title already ending in '.', '?', '!' or an ellipsis is joined with a space only;
    // "Drifting" and "Back" give "Drifting. Back".
    const bool closed = t.ends_with('.') || t.ends_with('?') || t.ends_with('!') || t.ends_with("\u2026");
    return t + (closed ? " " : ". ") + b;
}

Card blockCard(std::string_view detail, int minutes, bool witnessed)
{
    // Under 2 minutes the sentence drops the count: detail "mail" at 1 minute reads "You've stayed
    // on mail."
    std::string body = minutes < 2 ? "You've stayed on " + std::string(detail) + "."
                                   : "You've been on " + std::string(detail) + " for " + std::to_string(minutes) + " minutes.";
    body += witnessed ? " Someone finds out whether you kept this. Close it and return." : " Close it and return.";
    return {"You said this would get done", body};
}

Card sessionEnded(int slips)
{
    if (slips == 0) return {"Session ended", "No slips."};
    if (slips == 1) return {"Session ended", "Zelkor caught 1 slip."};
    return {"Session ended", "Zelkor caught " + std::to_string(slips) + " slips."};
}

Card startedElsewhere(std::optional<int> minutes)
{
    if (!minutes) return {"Session started", "On your iPhone."};
    return {"Session started", "On your iPhone. " + std::to_string(*minutes) + " min."};
}

} // namespace Tone
