/*
 * Turns the coach's JSON array of requested actions into AssistantIntent values. kTypeNames lists
 * the accepted "type" strings in the order of the alternatives of AssistantIntent::Value. A name's
 * position is therefore both its case number in readOne and the variant index that typeName reads
 * back. A Reader wraps one object and clears its ok flag at the first required field that is
 * missing or malformed, and readOne then drops that object. parse rejects the whole array if any
 * element is not an object, but otherwise skips only the bad entries.
 */
#include "coach/AssistantIntent.h"

#include "judgement/AlwaysAllow.h"
#include "platform/Utf8Text.h"

#include <array>
#include <limits>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

// The order must follow the variant's alternatives, because typeName indexes by value.index() and
// readOne's case numbers are these positions. A new alternative needs its name at the same
// position and a matching case.
constexpr std::array<std::string_view, std::variant_size_v<AssistantIntent::Value>> kTypeNames = {
    "start_session", "add_to_workspace", "remove_from_workspace", "pause", "finish", "reschedule", "delete_commitment",
    "edit_commitment", "extend", "allow_subject", "reorder_commitment", "restrict_subject", "allow_always", "repeat_commitment",
    "set_length", "set_where", "add_commitment", "set_aside", "put_back", "mark_done", "reopen", "create_workspace",
    "rename_workspace", "forget_workspace", "restore_workspace", "resume", "stuck", "move_done", "next_move"};

// Positions are cast straight to CoachFinishOutcome, so this order has to match the enum.
constexpr std::array<std::string_view, 6> kFinishOutcomes = {"done", "progress", "little", "blocked", "stopped", "letgo"};

// The limits are counted in characters for reasons and names, and in kept items for lists.
constexpr std::size_t kReasonLimit = 200;
constexpr std::size_t kNameLimit = 40;
constexpr std::size_t kListLimit = 12;

// Reads one object; `ok` turns false at the first broken rule.
class Reader {
public:
    // Keeps a reference, so the json object must outlive the Reader.
    explicit Reader(const json& object) : object_(object) {}
    // Starts true and is only ever cleared, never reset; readOne checks it once, after all reads.
    bool ok = true;

    const json* find(const char* key) const
    {
        const auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }

    // Gives null for a missing key or a value that is not a string, so {"reason": 5} counts as
    // missing.
    const std::string* string(const char* key) const
    {
        const auto* value = find(key);
        return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
    }

    // A non-empty text, kept as received.
    std::string identifier(const char* key)
    {
        const auto* value = string(key);
        if (!value || value->empty()) ok = false;
        return value ? *value : std::string();
    }

    // A text that is not blank, trimmed.
    std::string trimmedRequired(const char* key)
    {
        const auto* value = string(key);
        auto trimmed = value ? Utf8Text::trimmed(*value) : std::string();
        if (trimmed.empty()) ok = false;
        return trimmed;
    }

    // Trimmed and cut to `limit` characters; none when blank or not text.
    std::optional<std::string> trimmedOptional(const char* key, std::size_t limit) const
    {
        const auto* value = string(key);
        if (!value) return std::nullopt;
        auto trimmed = Utf8Text::prefix(Utf8Text::trimmed(*value), limit);
        if (trimmed.empty()) return std::nullopt;
        return trimmed;
    }

    // A JSON integer (not 2.0, not a boolean) within [low, high].
    std::optional<int> integer(const char* key, std::int64_t low, std::int64_t high) const
    {
        const auto* value = find(key);
        if (!value || !value->is_number_integer()) return std::nullopt;
        // Rejects unsigned values above the int64 range before the signed get would wrap them.
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        const auto number = value->get<std::int64_t>();
        if (number < low || number > high) return std::nullopt;
        // The bounds used by callers (120, 240 and INT_MAX) all fit in int. For example,
        // {"minutes": 2.0} fails the integer test, and 130 falls outside [1, 120]; both give none.
        return int(number);
    }

    // Returns 0 on failure; the cleared ok keeps that 0 from being used.
    int requiredInteger(const char* key, std::int64_t low, std::int64_t high)
    {
        const auto number = integer(key, low, high);
        if (!number) ok = false;
        return number.value_or(0);
    }

    // Missing keys and non-arrays give an empty list, non-strings and blank items are skipped, and
    // reading stops once 12 items are kept. For example, ["  ", 3, " Safari "] gives ["Safari"].
    std::vector<std::string> list(const char* key) const
    {
        std::vector<std::string> out;
        const auto* value = find(key);
        if (!value || !value->is_array()) return out;
        for (const auto& item : *value) {
            if (!item.is_string()) continue;
            auto trimmed = Utf8Text::trimmed(item.get_ref<const std::string&>());
            if (trimmed.empty()) continue;
            out.push_back(std::move(trimmed));
            if (out.size() == kListLimit) break;
        }
        return out;
    }

private:
    const json& object_;
};

// An empty object, a missing or non-string type, or a name not in kTypeNames all give none before
// any field is read.
std::optional<AssistantIntent::Value> readOne(const json& object)
{
    using I = AssistantIntent;
    if (object.empty()) return std::nullopt;
    Reader r(object);
    const auto* type = r.string("type");
    if (!type) return std::nullopt;
    std::size_t index = 0;
    while (index < kTypeNames.size() && kTypeNames[index] != *type) ++index;
    if (index == kTypeNames.size()) return std::nullopt; // names compare exactly

    std::optional<I::Value> out;
    switch (index) {
    // commitmentId is required. An empty workspaceId is ignored, and any mode other than "focus"
    // or "as_is" is left unset without rejecting the intent.
    case 0: {
        I::StartSession start{r.identifier("commitmentId"), {}, {}};
        if (const auto* workspace = r.string("workspaceId"); workspace && !workspace->empty()) start.workspaceId = *workspace;
        if (const auto* mode = r.string("mode"); mode && (*mode == "focus" || *mode == "as_is")) start.mode = *mode;
        out = start;
        break;
    }
    case 1: out = I::AddToWorkspace{r.trimmedRequired("entry")}; break;
    case 2: out = I::RemoveFromWorkspace{r.trimmedRequired("entry")}; break;
    case 3: out = I::Pause{r.trimmedOptional("reason", kReasonLimit)}; break;
    // An absent or unknown outcome still gives a Finish, just with no outcome.
    case 4: {
        const auto* outcome = r.string("outcome");
        out = I::Finish{outcome ? coachFinishOutcome(*outcome) : std::nullopt};
        break;
    }
    // The plannedAt key must be present. Null or "" gives no time, a non-empty string is kept as
    // it is, and any other type rejects the object.
    case 5: {
        I::Reschedule reschedule{r.identifier("commitmentId"), {}};
        const auto* at = r.find("plannedAt");
        if (!at) return std::nullopt;
        if (at->is_string()) {
            if (!at->get_ref<const std::string&>().empty()) reschedule.plannedAt = at->get<std::string>();
        } else if (!at->is_null()) {
            return std::nullopt;
        }
        out = reschedule;
        break;
    }
    case 6: out = I::DeleteCommitment{r.identifier("commitmentId")}; break;
    // The value has to be a string but may be empty. The field name is not checked against a list
    // here.
    case 7: {
        I::EditCommitment edit{r.identifier("commitmentId"), r.identifier("field"), {}};
        const auto* value = r.string("value");
        if (!value) return std::nullopt;
        edit.value = *value;
        out = edit;
        break;
    }
    // Allows from 1 to 120 minutes.
    case 8: out = I::Extend{r.requiredInteger("minutes", 1, 120)}; break;
    // trimmedRequired only checks that the reason is not blank. The stored reason is the raw
    // string, so " slack " keeps its blanks.
    case 9:
    case 11: {
        r.trimmedRequired("reason");
        const auto* reason = r.string("reason");
        if (!r.ok) return std::nullopt;
        if (index == 9) out = I::AllowSubject{*reason};
        else out = I::RestrictSubject{*reason};
        break;
    }
    // A direction of "up" or "down" takes priority, and position is read only without one, from 0
    // upward. An intent with neither is still accepted, with both unset.
    case 10: {
        I::ReorderCommitment reorder{r.identifier("commitmentId"), {}, {}};
        if (const auto* direction = r.string("direction"); direction && (*direction == "up" || *direction == "down")) reorder.direction = *direction;
        if (!reorder.direction) reorder.position = r.integer("position", 0, std::numeric_limits<int>::max());
        out = reorder;
        break;
    }
    // Whitespace runs are collapsed before AlwaysAllow::subjectKey; if the key comes back empty,
    // the object is rejected.
    case 12: {
        const auto* subject = r.string("subject");
        auto key = AlwaysAllow::subjectKey(subject ? std::optional(Utf8Text::collapsedWhitespace(*subject)) : std::nullopt);
        if (key.empty()) return std::nullopt;
        out = I::AllowAlways{std::move(key), r.trimmedOptional("reason", kReasonLimit)};
        break;
    }
    case 13: out = I::RepeatCommitment{r.identifier("commitmentId")}; break;
    case 14: {
        auto id = r.identifier("commitmentId");
        // Allows from 5 to 240 minutes.
        out = I::SetLength{std::move(id), r.requiredInteger("minutes", 5, 240)};
        break;
    }
    case 15: {
        // After filtering, at least one of the two lists must keep an entry.
        I::SetWhere where{r.identifier("commitmentId"), r.list("add"), r.list("remove")};
        if (where.add.empty() && where.remove.empty()) return std::nullopt;
        out = where;
        break;
    }
    case 16: {
        const auto* proposal = r.find("proposal");
        // The proposal must be an object that ShapedProposal accepts as complete.
        if (!proposal || !proposal->is_object()) return std::nullopt;
        ShapedProposal shaped(*proposal);
        if (!shaped.isComplete()) return std::nullopt;
        out = I::AddCommitment{std::move(shaped)};
        break;
    }
    case 17: out = I::SetAside{r.identifier("commitmentId")}; break;
    case 18: out = I::PutBack{r.identifier("commitmentId")}; break;
    case 19: out = I::MarkDone{r.identifier("commitmentId")}; break;
    case 20: out = I::Reopen{r.identifier("commitmentId")}; break;
    case 21: {
        // The name is optional and capped at 40 characters; at least one app or site has to
        // survive filtering.
        I::CreateWorkspace create{r.identifier("commitmentId"), r.trimmedOptional("name", kNameLimit), r.list("apps"), r.list("sites")};
        if (create.apps.empty() && create.sites.empty()) return std::nullopt;
        out = create;
        break;
    }
    case 22: {
        auto id = r.identifier("workspaceId");
        // A blank name clears ok before the cut to 40 characters.
        out = I::RenameWorkspace{std::move(id), Utf8Text::prefix(r.trimmedRequired("name"), kNameLimit)};
        break;
    }
    case 23: out = I::ForgetWorkspace{r.identifier("workspaceId")}; break;
    // These kinds carry no fields, and any extra keys are ignored.
    case 24: out = I::RestoreWorkspace{}; break;
    case 25: out = I::Resume{}; break;
    case 26: out = I::Stuck{}; break;
    case 27: out = I::MoveDone{}; break;
    case 28: out = I::NextMove{}; break;
    }
    // Catches the required fields read through identifier, trimmedRequired and requiredInteger,
    // which left placeholder values in out.
    if (!r.ok) return std::nullopt;
    return out;
}

} // namespace

std::string_view AssistantIntent::typeName() const
{
    return kTypeNames[value.index()];
}

// The requires-expression selects the alternatives that have a commitmentId member. StartSession
// gives its id, while Pause or Resume gives none.
std::optional<std::string> AssistantIntent::commitmentId() const
{
    return std::visit(
        [](const auto& act) -> std::optional<std::string> {
            if constexpr (requires { act.commitmentId; }) {
                return act.commitmentId;
            } else {
                return std::nullopt;
            }
        },
        value);
}

std::vector<AssistantIntent> AssistantIntent::parse(const json* value)
{
    std::vector<AssistantIntent> out;
    // A null pointer or a non-array gives an empty list.
    if (!value || !value->is_array()) return out;
    for (const auto& item : *value) {
        // The first pass only checks shapes. [{"type":"pause"}, 3] gives nothing at all, while
        // [{"type":"pause"}, {"type":"bogus"}] gives one Pause.
        if (!item.is_object()) return {}; // an array of objects, or nothing
    }
    for (const auto& item : *value) {
        if (auto intent = readOne(item)) out.push_back(AssistantIntent{std::move(*intent)});
    }
    return out;
}

std::optional<CoachFinishOutcome> coachFinishOutcome(std::string_view raw)
{
    // Names must match exactly, and the position becomes the enum value, so "blocked" gives
    // CoachFinishOutcome(3).
    for (std::size_t i = 0; i < kFinishOutcomes.size(); ++i) {
        if (kFinishOutcomes[i] == raw) return CoachFinishOutcome(i);
    }
    return std::nullopt;
}

std::string_view rawValue(CoachFinishOutcome outcome)
{
    // The inverse of coachFinishOutcome; the outcome must lie within the six positions of
    // kFinishOutcomes.
    return kFinishOutcomes[std::size_t(outcome)];
}
