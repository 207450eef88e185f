/*
 * Writes the coach's short lines: the sentence shown before an intent runs, the acknowledgment
 * after a write, labels for commitment fields, the line above a confirmation and the answers to
 * always-allow writes. before and after use std::visit over their variant and pick either fixed
 * text or a Copy helper fed with looked-up facts. The lookups are optional functions; when one is
 * missing or finds nothing, titles are empty and old values are none. The JSON helpers treat a
 * non-object, a missing key or a wrong type as absent instead of throwing.
 */
#include "coach/CoachLines.h"

#include "kit/Copy.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t kQuoteLimit = 90;
// Fallback text for any always-allow failure that has no more specific reason.
constexpr const char* kCouldNotSave = "Couldn\u2019t save that. Check your connection and try again.";
constexpr const char* kDistractor = "Games, video and social apps can only be allowed one commitment at a time, so nothing changed.";
constexpr const char* kSite = "Only an app can be allowed for all your work, not a website, so nothing changed.";

// Gives a value only when the JSON is an object and the key holds a string; a number under the key
// gives none.
std::optional<std::string> stringAt(const nlohmann::json& object, const char* key)
{
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Keeps only the string items, e.g. ["a", 3, "b"] gives {"a", "b"}; a missing key or non-array
// gives an empty list.
std::vector<std::string> stringsAt(const nlohmann::json& object, const char* key)
{
    std::vector<std::string> out;
    if (!object.is_object()) return out;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return out;
    for (const auto& item : *it)
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

// A value that is blank after trimming counts as no value at all.
std::optional<std::string> nonEmptyTrimmed(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    auto trimmed = Utf8Text::trimmed(*text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

} // namespace

namespace CoachLines {

std::string before(const AssistantIntent& intent, const FactsLookup& facts, const WorkspaceNameLookup& workspaceName)
{
    const auto id = intent.commitmentId();
    // Without an id for the intent or without a lookup there are no facts, so the title is "".
    const std::optional<CoachFacts> found = id && facts ? facts(*id) : std::nullopt;
    const std::string title = found ? found->title : "";
    const auto nameOf = [&](const std::string& workspaceId) { return workspaceName ? workspaceName(workspaceId) : std::nullopt; };

    using I = AssistantIntent;
    // The if-constexpr chain picks one line per intent kind; the final else covers every kind not
    // named above.
    return std::visit(
        [&](const auto& act) -> std::string {
            using T = std::decay_t<decltype(act)>;
            if constexpr (std::is_same_v<T, I::StartSession>) return Copy::coachStartLine(title);
            else if constexpr (std::is_same_v<T, I::AddToWorkspace>) return "Let " + act.entry + " in for this session.";
            else if constexpr (std::is_same_v<T, I::RemoveFromWorkspace>) return "Keep " + act.entry + " out for the rest of this commitment.";
            else if constexpr (std::is_same_v<T, I::Pause>) return "Pause the session.";
            else if constexpr (std::is_same_v<T, I::Finish>) {
                if (!act.outcome) return "End the session and open the recap.";
                return Copy::coachFinishLine(*act.outcome);
            } else if constexpr (std::is_same_v<T, I::Reschedule>) {
                // Uses the commitment's known planned time, if any, as the old time and the
                // intent's time as the new one.
                return Copy::coachTimeLine(found ? found->plannedAt : std::nullopt, act.plannedAt);
            } else if constexpr (std::is_same_v<T, I::DeleteCommitment>) return Copy::assistantDeleteAsk(title);
            else if constexpr (std::is_same_v<T, I::EditCommitment>) {
                // The old value is the field's current text from the facts, trimmed; a missing or
                // blank field passes none. The new value is trimmed as well.
                std::optional<std::string> old;
                if (found) {
                    const auto it = found->fields.find(act.field);
                    if (it != found->fields.end()) old = nonEmptyTrimmed(it->second);
                }
                return Copy::coachEditLine(fieldLabel(act.field), old, Utf8Text::trimmed(act.value));
            } else if constexpr (std::is_same_v<T, I::Extend>) return "Add " + std::to_string(act.minutes) + " minutes.";
            else if constexpr (std::is_same_v<T, I::AllowSubject>) return "Let that through.";
            else if constexpr (std::is_same_v<T, I::ReorderCommitment>) return Copy::coachMoveLine(title, act.position, act.direction);
            else if constexpr (std::is_same_v<T, I::RestrictSubject>) return "Keep that out.";
            else if constexpr (std::is_same_v<T, I::AllowAlways>) return Copy::coachAlwaysLine(AlwaysAllow::displayName(act.subject, {}));
            else if constexpr (std::is_same_v<T, I::RepeatCommitment>) return Copy::coachRepeatLine(title);
            else if constexpr (std::is_same_v<T, I::SetLength>) {
                // The length line likewise pairs the known minutes, if any, with the requested
                // ones.
                return Copy::coachLengthLine(found ? found->minutes : std::nullopt, act.minutes);
            } else if constexpr (std::is_same_v<T, I::SetWhere>) return Copy::coachWhereLine(act.add, act.remove);
            else if constexpr (std::is_same_v<T, I::AddCommitment>) {
                return "Add " + Copy::quoted(act.proposal.outcome(), kQuoteLimit) + " to today.";
            } else if constexpr (std::is_same_v<T, I::SetAside>) return Copy::coachSetAsideLine(title);
            else if constexpr (std::is_same_v<T, I::PutBack>) return Copy::coachPutBackLine(title);
            else if constexpr (std::is_same_v<T, I::MarkDone>) return Copy::coachMarkDoneLine(title);
            else if constexpr (std::is_same_v<T, I::Reopen>) return Copy::coachReopenLine(title);
            else if constexpr (std::is_same_v<T, I::CreateWorkspace>) {
                // Apps come first, then sites, in one list.
                auto entries = act.apps;
                entries.insert(entries.end(), act.sites.begin(), act.sites.end());
                return Copy::coachCreateWorkspaceLine(act.name, entries);
            } else if constexpr (std::is_same_v<T, I::RenameWorkspace>) return Copy::coachRenameLine(nameOf(act.workspaceId), act.name);
            else if constexpr (std::is_same_v<T, I::ForgetWorkspace>) return Copy::coachForgetLine(nameOf(act.workspaceId).value_or(""));
            else if constexpr (std::is_same_v<T, I::RestoreWorkspace>) return "Put your Mac back.";
            else if constexpr (std::is_same_v<T, I::Resume>) return "Pick the session back up.";
            else if constexpr (std::is_same_v<T, I::Stuck>) return "Say you are stuck.";
            else if constexpr (std::is_same_v<T, I::MoveDone>) return "Mark this step finished? It does not end the session.";
            else return "Ask for the next move.";
        },
        intent.value);
}

std::string after(const CoachWrite& write, const nlohmann::json& after)
{
    // The title is read from "outcomeStatement", falling back to "title". Only the mark-done and
    // final branches use it, each with "" when neither key is present.
    auto title = stringAt(after, "outcomeStatement");
    if (!title) title = stringAt(after, "title");
    return std::visit(
        [&](const auto& change) -> std::string {
            using T = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<T, CoachWrite::Field>) {
                // The new value is read from the written object under the same key that names the
                // field.
                return Copy::coachEdited(fieldLabel(change.key), stringAt(after, change.key.c_str()));
            } else if constexpr (std::is_same_v<T, CoachWrite::Length>) {
                std::optional<int> minutes;
                if (after.is_object()) {
                    const auto it = after.find("plannedMinutes");
                    // Only JSON integers count: 25 gives 25, while 25.5 or "25" give none.
                    if (it != after.end() && it->is_number_integer()) minutes = it->get<int>();
                }
                return Copy::coachLengthSet(minutes);
            } else if constexpr (std::is_same_v<T, CoachWrite::Place>) {
                // Websites come first, then apps.
                auto names = stringsAt(after, "expectedWebsites");
                const auto apps = stringsAt(after, "expectedApps");
                names.insert(names.end(), apps.begin(), apps.end());
                return Copy::coachWhereSet(names);
            } else if constexpr (std::is_same_v<T, CoachWrite::Restore>) return "Undone.";
            else if constexpr (std::is_same_v<T, CoachWrite::SetAside>) return "Set aside. A slot on today is open.";
            else if constexpr (std::is_same_v<T, CoachWrite::MarkDone>) return Copy::coachMarkedDone(title.value_or(""));
            else return Copy::coachBackOnToday(title.value_or("")); // put back, reopen
        },
        write.change);
}

// Known keys map to their display labels; any other key is returned unchanged, e.g. "notes" stays
// "notes".
std::string fieldLabel(std::string_view key)
{
    if (key == "outcomeStatement") return "The result";
    if (key == "definitionOfDone") return "Done when";
    if (key == "minimumProgress") return "At least";
    if (key == "firstAction") return "First move";
    if (key == "whyNow") return "Why now";
    return std::string(key);
}

// Returns "Nothing changes until you say so." when the reply is blank or its first word looks like
// something under way: 5 or more characters ending in "ing" and not in the list. For example
// "Starting now" and "Bring it" give that line. "Thing is…" and "Okay, done" are returned trimmed.
std::string lineAboveConfirmation(std::string_view say)
{
    static constexpr const char* kNothingYet = "Nothing changes until you say so.";
    static constexpr std::array<std::string_view, 8> kNotUnderWay{
        "nothing", "something", "anything", "everything", "morning", "evening", "thing", "during"};
    const auto trimmed = Utf8Text::trimmed(say);
    if (trimmed.empty()) return kNothingYet;
    // Leading spaces and commas are skipped, and the word ends at the next space or comma.
    const auto start = trimmed.find_first_not_of(" ,");
    if (start == std::string::npos) return trimmed; // no word: counts as a short one
    const auto end = trimmed.find_first_of(" ,", start);
    const auto word = Utf8Text::lowercased(trimmed.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // The length is counted in UTF-8 characters rather than bytes, so accented words are measured
    // correctly.
    const bool underWay = Utf8Text::length(word) >= 5 && word.ends_with("ing")
        && std::find(kNotUnderWay.begin(), kNotUnderWay.end(), word) == kNotUnderWay.end();
    return underWay ? kNothingYet : trimmed;
}

// On success, `yes` means the app stays allowed on every commitment and no means this session
// only. A refusal reuses the failure text, and a failed write falls through to the session-only
// message.
std::string alwaysAck(const AlwaysAllow::WriteResult& result, bool yes, std::string_view label)
{
    using Kind = AlwaysAllow::WriteResult::Kind;
    const std::string name(label);
    switch (result.kind) {
    case Kind::ok:
        if (yes) return name + " stays open on every commitment now. You can take it off in Settings.";
        return name + " stays open for this session only. This won\u2019t be asked again.";
    case Kind::refused: return alwaysFailure(result);
    case Kind::failed: break;
    }
    return "Couldn\u2019t save that, so " + name + " stays open for this session only.";
}

std::string alwaysFailure(const AlwaysAllow::WriteResult& result)
{
    // Only a refusal for a distractor or a site gets its own text. An empty refusal and every
    // other result give the could-not-save message.
    if (result.kind == AlwaysAllow::WriteResult::Kind::refused) {
        switch (result.reason) {
        case AlwaysAllow::Refusal::distractor: return kDistractor;
        case AlwaysAllow::Refusal::site: return kSite;
        case AlwaysAllow::Refusal::empty: break;
        }
    }
    return kCouldNotSave;
}

} // namespace CoachLines
