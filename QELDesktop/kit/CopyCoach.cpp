// The coach's words: proposals, results, refusals and its working panel.
#include "kit/Copy.h"

#include "platform/Utf8Text.h"

#include <string>

namespace Copy {

namespace {

// Character limit that q passes to quoted. It bounds every title, label and value that the coach
// lines below place inside quotation marks.
constexpr std::size_t kQuoteLimit = 90;

// Quotes text with the coach's limit. The text is trimmed first, so a blank-only string comes back
// as an empty pair of quotation marks.
std::string q(std::string_view text)
{
    return quoted(text, kQuoteLimit);
}

std::string_view finishWord(CoachFinishOutcome outcome)
{
    // Maps each finish outcome to the word shown in both the proposal (coachFinishLine) and the
    // result (coachFinished).
    switch (outcome) {
    case CoachFinishOutcome::done: return "Done";
    case CoachFinishOutcome::progress: return "Real progress";
    case CoachFinishOutcome::little: return "A little progress";
    case CoachFinishOutcome::blocked: return "Blocked";
    case CoachFinishOutcome::stopped: return "Stopped";
    case CoachFinishOutcome::letgo: return "Let it go";
    }
    // Reached only for a value outside the listed enumerators; such a value reads as "Done".
    return "Done";
}

// "<empty>" when the title is empty, else the title quoted inside the
// frame; titles are tested untrimmed, so blanks alone count as a title.
std::string titled(std::string_view title, std::string_view empty, std::string_view before, std::string_view after)
{
    if (title.empty()) return std::string(empty);
    return std::string(before) + q(title) + std::string(after);
}

} // namespace

std::string joined(const std::vector<std::string>& items, std::string_view separator)
{
    // An empty list gives an empty string. The separator goes only between items, never before the
    // first or after the last.
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

std::string quoted(std::string_view text, std::size_t limit)
{
    // The text is trimmed before it is measured. Length and prefix both use Utf8Text's own count,
    // not a byte count.
    std::string body = Utf8Text::trimmed(text);
    // Over the limit, the first limit characters are kept and an ellipsis is added. With limit 90,
    // a 100-character title becomes its first 90 characters followed by the ellipsis.
    if (Utf8Text::length(body) > limit) body = Utf8Text::prefix(body, limit) + "\u2026";
    return "\u201C" + body + "\u201D";
}

std::string coachFailed(std::string_view lead, std::string_view reason)
{
    // With no lead, the reason stands alone, so no leading space appears.
    if (lead.empty()) return std::string(reason);
    return std::string(lead) + " " + std::string(reason);
}

std::string coachAlwaysLine(std::string_view name)
{
    if (name.empty()) return "Keep that app open for all your work.";
    return "Keep " + std::string(name) + " open for all your work.";
}

std::string coachEditLine(std::string_view label, const std::optional<std::string>& from, std::string_view to)
{
    // An absent or blank old value counts as empty, so the four branches below depend only on
    // which of the two trimmed sides has text.
    const std::string f = from ? Utf8Text::trimmed(*from) : std::string();
    const std::string t = Utf8Text::trimmed(to);
    const std::string l(label);
    // Both sides set gives, for example, "Title: “Old” → “New”.". Only a new value gives "Title:
    // “New”."; only an old one turns the line into a clearing.
    if (!t.empty() && !f.empty()) return l + ": " + q(f) + " \u2192 " + q(t) + ".";
    if (!t.empty()) return l + ": " + q(t) + ".";
    if (!f.empty()) return "Clear " + l + " (was " + q(f) + ").";
    return "Clear " + l + ".";
}

std::string coachMarkDoneLine(std::string_view title)
{
    return titled(title, "Mark that commitment done.", "Mark ", " done.");
}

std::string coachFinishLine(CoachFinishOutcome outcome)
{
    return "End the session as " + q(finishWord(outcome)) + ".";
}

std::string coachForgetLine(std::string_view name)
{
    return titled(name, "Forget that setup.", "Forget the ", " setup.") + " Today stays as it is.";
}

std::string coachLengthLine(std::optional<int> from, int to)
{
    // Without a previous length only the new one is shown; with one, the line shows both as "old
    // min → new min".
    if (!from) return "How long: " + std::to_string(to) + " min.";
    return "How long: " + std::to_string(*from) + " min \u2192 " + std::to_string(to) + " min.";
}

std::string coachWhereLine(const std::vector<std::string>& add, const std::vector<std::string>& remove)
{
    std::string out;
    // Each side appears only when its list is non-empty. When both lists are empty the result is
    // an empty string.
    if (!add.empty()) out = "Add " + joined(add, ", ") + ".";
    if (!remove.empty()) {
        if (!out.empty()) out += " ";
        out += "Take out " + joined(remove, ", ") + ".";
    }
    return out;
}

std::string coachTimeLine(const std::optional<std::string>& from, const std::optional<std::string>& to)
{
    // Times are inserted exactly as given, neither trimmed nor quoted, unlike the titles in the
    // other lines.
    if (from && to) return "Time: " + *from + " \u2192 " + *to + ".";
    if (to) return "Set for " + *to + ".";
    if (from) return "Clear the time (was " + *from + ").";
    return "Clear the time.";
}

std::string coachMoveLine(std::string_view title, std::optional<int> position, const std::optional<std::string>& direction)
{
    // An empty title reads as the bare word "it", unquoted.
    const std::string name = title.empty() ? std::string("it") : q(title);
    // Comparing the optional with a literal is false when the direction is absent, so a missing
    // direction falls through to the position checks.
    if (direction == "up") return "Move " + name + " up.";
    if (direction == "down") return "Move " + name + " down.";
    // Positions are zero-based, so position 2 reads "place 3". An absent position and position 0
    // both fall through to "Make … first."
    if (position && *position != 0) return "Move " + name + " to place " + std::to_string(*position + 1) + ".";
    return "Make " + name + " first.";
}

std::string coachSetAsideLine(std::string_view title)
{
    return titled(title, "Set that one aside for today.", "Set ", " aside for today.");
}

std::string coachPutBackLine(std::string_view title)
{
    return titled(title, "Put that one back on today.", "Put ", " back on today.");
}

std::string coachReopenLine(std::string_view title)
{
    return titled(title, "Reopen that one for today.", "Reopen ", " for today.");
}

std::string coachCreateWorkspaceLine(const std::optional<std::string>& name, const std::vector<std::string>& entries)
{
    // Entries are joined with commas exactly as given. The name, when present, is quoted and so
    // trimmed and capped.
    if (name) return "Save " + q(*name) + " as a setup: " + joined(entries, ", ") + ".";
    return "Save a setup for this: " + joined(entries, ", ") + ".";
}

std::string coachRenameLine(const std::optional<std::string>& from, std::string_view to)
{
    // The new name is always quoted. The old one is named only when it is known.
    if (from) return "Rename " + q(*from) + " to " + q(to) + ".";
    return "Rename that setup to " + q(to) + ".";
}

std::string coachStartLine(std::string_view title)
{
    return titled(title, "Then start it.", "Then start ", ".");
}

std::string coachRepeatLine(std::string_view title)
{
    return titled(title, "Do that one again today.", "Do ", " again today.");
}

std::string assistantDeleteAsk(std::string_view title)
{
    // Unlike the other lines, the title here is wrapped in quotation marks directly, without
    // trimming or the character limit.
    if (title.empty()) return "Delete that commitment? This cannot be undone.";
    return "Delete \u201C" + std::string(title) + "\u201D? This cannot be undone.";
}

std::string coachEdited(std::string_view label, const std::optional<std::string>& value)
{
    // A blank value is reported as cleared, matching how coachEditLine treats a blank new value.
    const std::string v = value ? Utf8Text::trimmed(*value) : std::string();
    if (!v.empty()) return std::string(label) + " is now " + q(v) + ".";
    return std::string(label) + " cleared.";
}

std::string coachLengthSet(std::optional<int> minutes)
{
    if (!minutes) return "How long changed.";
    return "How long: " + std::to_string(*minutes) + " min.";
}

std::string coachWhereSet(const std::vector<std::string>& items)
{
    // Utf8Text::uniqueCaseless reduces the list before joining. An empty result gets its own
    // sentence instead of a bare "Workspace: .".
    const std::vector<std::string> kept = Utf8Text::uniqueCaseless(items);
    if (kept.empty()) return "Workspace: nothing on it now.";
    return "Workspace: " + joined(kept, ", ") + ".";
}

std::string coachBackOnToday(std::string_view title)
{
    return titled(title, "Back on today.", "", " is back on today.");
}

std::string coachMarkedDone(std::string_view title)
{
    return titled(title, "Marked done.", "Marked ", " done.");
}

std::string coachTimeSet(const std::optional<std::string>& time, const ClockLabel& clockLabel)
{
    if (!time) return "No set time now.";
    // An empty ClockLabel, or one that returns nothing, leaves the stored time string to be shown
    // as it is.
    std::optional<std::string> label = clockLabel ? clockLabel(*time) : std::nullopt;
    return "Set for " + label.value_or(*time) + ".";
}

std::string coachMoved(std::optional<int> position)
{
    if (!position) return "Moved.";
    // Zero-based, as in coachMoveLine: position 0 reads "first" and position 2 reads "number 3".
    if (*position == 0) return "It is first today.";
    return "It is number " + std::to_string(*position + 1) + " today.";
}

std::string coachFinished(CoachFinishOutcome outcome)
{
    return "Session ended: " + std::string(finishWord(outcome)) + ".";
}

std::string coachWorkspaceForgot(std::string_view name)
{
    return titled(name, "Forgot that setup.", "Forgot the ", " setup.");
}

std::string coachDropped(const CoachDrop& drop)
{
    // Each known drop reason maps to its own sentence. Any reason not listed gets the generic line
    // at the end.
    const std::string& r = drop.reason;
    if (r == "not_open") return "That commitment is not open today, so I left it.";
    if (r == "running") return "That one is running. Finish it first.";
    if (r == "cap") return "Today already has three. Set one aside first.";
    if (r == "risk_floor") return "That site stays blocked, so I left it out.";
    if (r == "not_declared") return "This Mac can't do that one yet, so nothing changed.";
    if (r == "bad_value") return "That value didn't fit, so nothing changed.";
    if (r == "no_action") return "Nothing changed yet. Ask me again and I'll make that change.";
    if (r == "not_asked") {
        // Only a declined start_session gets its own wording; every other unrequested type shares
        // the general sentence.
        if (drop.type == "start_session") return "I didn't start a session. Say start when you want one.";
        return "I left that alone because you didn't ask for it.";
    }
    if (r == "unknown_workspace") return "I couldn't find that setup, so nothing changed.";
    if (r == "distractor")
        return "Games, video and social apps can only be allowed one commitment at a time, so nothing changed.";
    // Both day-shift reasons share one refusal.
    if (r == "tomorrow" || r == "another_day") return "Commitments are for today only, so I can't move it to another day.";
    return "I couldn't do that one, so nothing changed.";
}

std::vector<NamedRun> coachPrepareOpeningRuns(const std::vector<std::string>& names)
{
    // No names means no runs at all, not even the trailing verb run.
    if (names.empty()) return {};
    // NamedRun::list builds the name runs with a comma between names and "and" before the last.
    // The appended run is the plain verb text, flagged false, and its verb agrees with the number
    // of names.
    std::vector<NamedRun> runs = NamedRun::list(names, ", ", " and ");
    runs.push_back({names.size() == 1 ? " opens here." : " open here.", false});
    return runs;
}

std::string coachPrepareFixable(int count)
{
    if (count == 1) return "One more is not on this Mac.";
    return std::to_string(count) + " more are not on this Mac.";
}

std::vector<std::string_view> assistantThinkingPhrases(AssistantAsk::Kind kind)
{
    switch (kind) {
    // The shaping phrases are copied from the catalogue's dumpShapingPhrases. The other kinds
    // return views of string literals, which live for the whole program.
    case AssistantAsk::Kind::shaping: return {dumpShapingPhrases.begin(), dumpShapingPhrases.end()};
    case AssistantAsk::Kind::day:
        return {"Reading your day\u2026", "Checking what\u2019s already booked\u2026", "Working out where the room is\u2026"};
    case AssistantAsk::Kind::review:
        return {"Looking back through your sessions\u2026", "Counting what actually moved\u2026",
                "Checking what held and what leaked\u2026"};
    case AssistantAsk::Kind::question:
        return {"Thinking\u2026", "Looking at what you\u2019ve got open\u2026", "Working out the useful answer\u2026"};
    }
    return {};
}

std::vector<std::string_view> assistantThinkingPhrases(std::string_view text)
{
    // Free text is first classified by AssistantAsk::kind, then served the phrases for that kind.
    return assistantThinkingPhrases(AssistantAsk::kind(text));
}

} // namespace Copy
