/*
 * Wraps one proposal object from the shaping server. The constructor filters its dual-use sites
 * and keeps two copies: `raw` takes every edit and `original` stays as the coach sent it. The
 * readers pull trimmed text, minutes and workspace lists out of `raw` on each call, so a setter's
 * change shows at once. editedFields and workspaceRemoved compare `raw` against `original`, and
 * parse prefers a whole plan over a single proposal.
 */
#include "shaping/ShapedProposal.h"

#include "platform/Utf8Text.h"
#include "platform/Uuid.h"
#include "records/DualUse.h"
#include "shaping/SessionLengths.h"

#include <algorithm>
#include <limits>

using json = nlohmann::json;

namespace {

// Gives the text under `key`, trimmed, or none when the key is missing or not a string, so a
// number or null reads like an absent key.
std::optional<std::string> proposalTextAt(const json& raw, const char* key)
{
    const auto it = raw.find(key);
    if (it == raw.end() || !it->is_string()) return std::nullopt;
    return Utf8Text::trimmed(it->get_ref<const std::string&>());
}

std::optional<std::string> nonEmpty(std::optional<std::string> value)
{
    if (!value || value->empty()) return std::nullopt;
    return value;
}

// The list is all-or-nothing: one non-string item makes the whole list none, so ["Mail", 3] reads
// as none rather than ["Mail"]. Items are not trimmed.
std::optional<std::vector<std::string>> stringListAt(const json& raw, const char* key)
{
    const auto it = raw.find(key);
    if (it == raw.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : *it) {
        if (!item.is_string()) return std::nullopt;
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Gives the untrimmed text, or an empty string for a missing or non-string value, so editedFields
// treats a removed key and an empty string as the same.
std::string proposalRawText(const json& object, std::string_view key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Reads minutes as a positive int. Integers outside 1..INT_MAX and fractions below 1 read as none,
// and other floats are truncated, so 25.9 gives 25 and 0.5 gives none.
std::optional<int> proposalMinutesOf(const json& object)
{
    const auto it = object.find("plannedMinutes");
    if (it == object.end()) return std::nullopt;
    if (it->is_number_integer()) {
        if (it->is_number_unsigned()) {
            const auto value = it->get<std::uint64_t>();
            if (value > 0 && value <= std::uint64_t(std::numeric_limits<int>::max())) return int(value);
            return std::nullopt;
        }
        const auto value = it->get<std::int64_t>();
        if (value > 0 && value <= std::numeric_limits<int>::max()) return int(value);
        return std::nullopt;
    }
    if (it->is_number_float()) {
        // Beyond an int's range reads as none rather than overflowing.
        const double value = it->get<double>();
        if (value >= 1.0 && value < double(std::numeric_limits<int>::max())) return int(value);
    }
    return std::nullopt;
}

} // namespace

ShapedProposal::ShapedProposal(json object)
    : id(Uuid::random())
{
    // A non-object becomes {} so the lookups below still work and the proposal simply reads as
    // incomplete.
    if (!object.is_object()) object = json::object();
    // The filter runs before `raw` and `original` are set, so both hold the filtered list and
    // workspaceRemoved never reports a dropped dual-use site. A value that is not an all-string
    // list is left as it came.
    if (const auto sites = stringListAt(object, "expectedWebsites")) {
        std::string words;
        // The words are the texts found under these four keys, joined by single spaces.
        for (const char* key : {"title", "outcomeStatement", "definitionOfDone", "sourceText"}) {
            const auto it = object.find(key);
            if (it == object.end() || !it->is_string()) continue;
            if (!words.empty()) words += ' ';
            words += it->get_ref<const std::string&>();
        }
        object["expectedWebsites"] = DualUse::withoutUnnamed(*sites, words);
    }
    raw = object;
    original = std::move(object);
}

std::vector<ShapedProposal> ShapedProposal::parse(const json& shapeObject)
{
    if (!shapeObject.is_object()) return {};
    // A plan counts only with 2 or 3 items, each an object and complete. One bad item, such as a
    // second missing minimumProgress, discards the whole plan, and the single "proposal" is tried
    // instead.
    if (const auto plan = shapeObject.find("plan"); plan != shapeObject.end() && plan->is_array() && (plan->size() == 2 || plan->size() == 3)) {
        std::vector<ShapedProposal> out;
        bool whole = true;
        for (const auto& item : *plan) {
            if (!item.is_object()) {
                whole = false;
                break;
            }
            out.emplace_back(item);
            whole = whole && out.back().isComplete();
        }
        if (whole) return out;
    }
    if (const auto single = shapeObject.find("proposal"); single != shapeObject.end() && single->is_object()) {
        ShapedProposal proposal(*single);
        if (proposal.isComplete()) return {std::move(proposal)};
    }
    return {};
}

std::string ShapedProposal::title() const { return proposalTextAt(raw, "title").value_or(""); }
std::string ShapedProposal::definitionOfDone() const { return proposalTextAt(raw, "definitionOfDone").value_or(""); }
std::string ShapedProposal::minimumProgress() const { return proposalTextAt(raw, "minimumProgress").value_or(""); }
std::optional<std::string> ShapedProposal::firstAction() const { return nonEmpty(proposalTextAt(raw, "firstAction")); }
std::optional<std::string> ShapedProposal::whyNow() const { return nonEmpty(proposalTextAt(raw, "whyNow")); }

std::optional<int> ShapedProposal::plannedMinutes() const { return proposalMinutesOf(raw); }

std::string ShapedProposal::outcome() const
{
    // A blank statement, even one of only spaces, falls back to the title.
    auto statement = proposalTextAt(raw, "outcomeStatement").value_or("");
    return statement.empty() ? title() : statement;
}

// Apps come first, then sites; empty strings are dropped but duplicates are kept.
std::vector<std::string> ShapedProposal::expected() const
{
    std::vector<std::string> out;
    for (const char* key : {"expectedApps", "expectedWebsites"}) {
        for (auto& item : stringListAt(raw, key).value_or(std::vector<std::string>{})) {
            if (!item.empty()) out.push_back(std::move(item));
        }
    }
    return out;
}

bool ShapedProposal::isComplete() const
{
    return !title().empty() && !definitionOfDone().empty() && !minimumProgress().empty();
}

// Only the four fields in allFields are compared, by raw text, so the title that setText derives
// is never reported on its own. Minutes compare as parsed numbers, so an original 30.0 and an
// edited 30 both read 30 and no key is written.
json ShapedProposal::editedFields() const
{
    json out = json::object();
    for (const auto field : allFields) {
        const auto key = fieldKeys.raw(field);
        const auto before = proposalRawText(original, key);
        if (before != proposalRawText(raw, key)) out[std::string(key)] = before;
    }
    if (proposalMinutesOf(original) != proposalMinutesOf(raw)) {
        const auto it = original.find("plannedMinutes");
        out["plannedMinutes"] = it != original.end() ? *it : json(nullptr);
    }
    for (const char* key : {"expectedApps", "expectedWebsites"}) {
        const auto before = stringListAt(original, key).value_or(std::vector<std::string>{});
        if (before != stringListAt(raw, key).value_or(std::vector<std::string>{})) out[key] = before;
    }
    return out;
}

// An entry counts as removed only when no current app or site equals it, so an app that now
// appears in the site list does not count.
std::vector<std::string> ShapedProposal::workspaceRemoved() const
{
    const auto now = expected();
    std::vector<std::string> out;
    for (const char* key : {"expectedApps", "expectedWebsites"}) {
        for (auto& entry : stringListAt(original, key).value_or(std::vector<std::string>{})) {
            if (std::find(now.begin(), now.end(), entry) == now.end()) out.push_back(std::move(entry));
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void ShapedProposal::setText(Field field, std::string_view text)
{
    auto value = Utf8Text::trimmed(text);
    const std::string key(fieldKeys.raw(field));
    switch (field) {
    case Field::outcomeStatement:
        // The title follows the outcome, cut to kTitleLength, so title() and isComplete() track
        // the edit.
        raw["title"] = Utf8Text::prefix(value, kTitleLength);
        raw[key] = std::move(value);
        break;
    case Field::definitionOfDone:
    // These fields keep an empty string rather than losing the key, which leaves isComplete()
    // false until they are filled again.
    case Field::minimumProgress:
        raw[key] = std::move(value);
        break;
    case Field::firstAction:
        if (value.empty()) raw.erase(key);
        else raw[key] = std::move(value);
        break;
    }
}

void ShapedProposal::setPlannedMinutes(std::optional<int> minutes)
{
    if (!minutes) {
        raw["plannedMinutes"] = nullptr;
        return;
    }
    if (SessionLengths::isAllowed(*minutes)) raw["plannedMinutes"] = *minutes;
}

void ShapedProposal::setWorkspace(const std::vector<std::string>& apps, const std::vector<std::string>& sites)
{
    // Lists are stored as given, without trimming and without the dual-use filter the constructor
    // applies.
    const auto store = [this](const char* key, const std::vector<std::string>& list) {
        if (list.empty()) raw.erase(key);
        else raw[key] = list;
    };
    store("expectedApps", apps);
    store("expectedWebsites", sites);
}
