// The day dump, workspaces, insights, the close-out offer, the summon
// gesture, the status menu and the sidebar.
#include "kit/Copy.h"

#include "platform/Utf8Text.h"

namespace Copy {

namespace {

std::string_view twoOrThree(int count)
{
    // Only 2 reads "two"; every other count, 1 included, reads "three", so callers use it only on
    // their plural branch.
    return count == 2 ? "two" : "three";
}

std::string span(int minutes)
{
    // Minutes below 1 add nothing, so the sentences that use this read cleanly with no duration.
    // For example, 12 gives " for 12 min".
    if (minutes >= 1) return " for " + std::to_string(minutes) + " min";
    return {};
}

} // namespace

std::string dumpCapPartial(int slots, int proposed)
{
    // A single slot is spelled out; any other count, including 0, uses the numeral with "slots".
    const std::string room = slots == 1 ? std::string("one slot") : std::to_string(slots) + " slots";
    return "Today has " + room + " left and this is " + std::to_string(proposed) +
           " results. Drop one, or capture the rest with the day.";
}

std::string dayDumpEditDone(const DayDumpEdit& edit)
{
    // One clause for each kind of change that happened, always in the order merged, dropped,
    // added, picked, unpicked.
    std::vector<std::string> sentences;
    if (edit.merged >= 1) {
        sentences.push_back(edit.merged == 2 ? std::string("Combined those two")
                                             : "Combined " + std::to_string(edit.merged) + " into one");
    }
    if (edit.dropped >= 1) {
        sentences.push_back(edit.dropped == 1 ? std::string("Took one off the list")
                                              : "Took " + std::to_string(edit.dropped) + " off the list");
    }
    if (edit.added >= 1) {
        sentences.push_back(edit.added == 1 ? std::string("Added the new one") : "Added " + std::to_string(edit.added) + " more");
    }
    if (edit.picked >= 1) {
        sentences.push_back(edit.picked == 1 ? std::string("Ticked one") : "Ticked " + std::to_string(edit.picked));
    }
    if (edit.unpicked >= 1) {
        sentences.push_back(edit.unpicked == 1 ? std::string("Unticked one") : "Unticked " + std::to_string(edit.unpicked));
    }
    // When nothing changed, the user is asked to repeat the request with words from the row.
    if (sentences.empty()) return "I could not tell which ones you meant. Say a few words from the row.";
    std::string out;
    // Clauses are joined with ". " and closed with a full stop. For example, merged 2 and dropped
    // 1 gives "Combined those two. Took one off the list."
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        if (i > 0) out += ". ";
        out += sentences[i];
    }
    return out + ".";
}

std::string dayDumpAdded(int count)
{
    if (count == 1) return "One is on today. Protected.";
    return std::to_string(count) + " are on today. Protected.";
}

std::string dayDumpPickHint(int count)
{
    if (count == 1) return std::string("This is") + " my " + "one" + ". Change " + "it" + " if I am wrong.";
    return std::string("These are") + " my " + std::string(twoOrThree(count)) + ". Change " + "them" + " if I am wrong.";
}

std::string dayDumpSwap(int count)
{
    if (count == 1) return "That is one. Uncheck it to swap another in.";
    return "That is " + std::string(twoOrThree(count)) + ". Uncheck one to swap another in.";
}

std::string workspaceFixItems(int count)
{
    if (count == 1) return "Fix 1 workspace item";
    return "Fix " + std::to_string(count) + " workspace items";
}

std::optional<std::string> workspaceReadyLabel(WorkspaceReadiness readiness, WorkspaceArtifactIntent intent,
                                               bool hasDestination, bool opensInBrowser, bool fromWork)
{
    // The checks run in priority order. A removed item coming from the work wins first. Next comes
    // a browser item that would create a new document with no destination. After that,
    // opensInBrowser overrides whatever the readiness says.
    if (readiness == WorkspaceReadiness::removed && fromWork) return "taken off this work";
    if (readiness == WorkspaceReadiness::browser && intent == WorkspaceArtifactIntent::newDocument && !hasDestination)
        return "opens a new one";
    if (opensInBrowser) return "opens in your browser";
    switch (readiness) {
    // A ready item carries no label at all, so the row shows nothing extra.
    case WorkspaceReadiness::ready: return std::nullopt;
    case WorkspaceReadiness::browser: return "opens in your browser";
    case WorkspaceReadiness::needsChoice: return "needs a choice";
    case WorkspaceReadiness::unavailable: return "not on this Mac";
    case WorkspaceReadiness::removed: return "not this session";
    case WorkspaceReadiness::needsDestination: return "opens, but not to the right place";
    }
    return std::nullopt;
}

std::string workspaceRestoreKeptTabs(int count)
{
    if (count == 1) return "Zelkor's window stayed open because it has tabs you added.";
    return std::to_string(count) + " of Zelkor's windows stayed open because they have tabs you added.";
}

std::string workspaceRestoreLeft(int count)
{
    if (count == 1) return "One window was left open. Zelkor could not confirm it was the one it made.";
    return std::to_string(count) + " windows were left open. Zelkor could not confirm they were the ones it made.";
}

std::string workspaceRestoreShow(int count)
{
    if (count == 1) return "Show the 1 app Zelkor hid";
    return "Show the " + std::to_string(count) + " apps Zelkor hid";
}

std::string workspaceRestoreClose(int count)
{
    if (count == 1) return "Close the window Zelkor opened, unless you added tabs";
    return "Close the " + std::to_string(count) + " windows Zelkor opened, unless you added tabs";
}

std::optional<std::string> sessionDetailsSummary(int workspace, int hidden)
{
    std::string out;
    if (workspace >= 1) {
        // The counts are joined with a middle dot. When both are below 1, there is no summary at
        // all, rather than an empty one.
        out = workspace == 1 ? std::string("1 place in the workspace") : std::to_string(workspace) + " places in the workspace";
    }
    if (hidden >= 1) {
        if (!out.empty()) out += " \u00B7 ";
        out += hidden == 1 ? std::string("1 app hidden") : std::to_string(hidden) + " apps hidden";
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::string insightsMovedOf(int moved, int run)
{
    // Only the session count picks singular or plural; moved is printed as given.
    if (run == 1) return std::to_string(moved) + " of 1 session";
    return std::to_string(moved) + " of " + std::to_string(run) + " sessions";
}

std::string learnSupport(int count)
{
    if (count == 1) return "Based on 1 session";
    return "Based on " + std::to_string(count) + " sessions";
}

std::string sessionPlannedHelp(int minutes)
{
    if (minutes == 1) return "Planned: 1 minute";
    return "Planned: " + std::to_string(minutes) + " minutes";
}

std::string workTypeWord(std::string_view workType)
{
    if (workType == "code") return "coding";
    if (workType == "communication") return "email and calls";
    // "writing", "design", "admin" and "research" read as themselves, like any other code.
    return std::string(workType);
}

std::string workAllowAskJudged(std::string_view subject, std::string_view workType, int minutes)
{
    // The subject and work-type word go into the question as given. With minutes 0 the duration
    // clause drops out, giving "… was read as part of this work. Should it count as coding work?".
    return std::string(subject) + " was read as part of this work" + span(minutes) + ". Should it count as " +
           workTypeWord(workType) + " work?";
}

std::string workAllowAskObserved(std::string_view subject, std::string_view workType, int minutes)
{
    return "This ran in " + std::string(subject) + span(minutes) + ". Should that count as " + workTypeWord(workType) +
           " work?";
}

std::string summonRevealLine(SummonGesture gesture)
{
    return std::string(label(gesture)) + " in any app and Zelkor opens, listening. Say the work and it shapes it.";
}

std::string hotkeyTaken(const std::vector<std::string>& apps, SummonGesture gesture)
{
    std::string names;
    // Every pair of names is joined with "and", so three apps read "A and B and C".
    for (std::size_t i = 0; i < apps.size(); ++i) {
        if (i > 0) names += " and ";
        names += apps[i];
    }
    // The gesture's label is lowercased because it sits mid-sentence here, while summonRevealLine
    // opens a sentence with it unchanged.
    return names + " already uses " + Utf8Text::lowercased(label(gesture)) + ". Both will fire.";
}

std::string menuSoFar(std::string_view clock, std::string_view state)
{
    // Only the exact state "paused" adds the suffix; any other state shows just the clock.
    if (state == "paused") return std::string(clock) + " so far, paused";
    return std::string(clock) + " so far";
}

} // namespace Copy
