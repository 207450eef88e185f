/*
 * Turns one raw shaping reply into a ShapeTurnResult, returning nothing for text that is not a
 * JSON object or that carries an "error" key. Small readers fetch members with type checks and
 * trim strings, so wrong or missing types fall back to defaults instead of throwing. Some fields
 * depend on others: a question is kept only when no cards came, and chips only when there is a
 * question. Lists are capped at fixed lengths, and done marks a reply that carried cards.
 */
#include "shaping/ShapeTurnResult.h"

#include "platform/Utf8Text.h"

#include <limits>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

const json* member(const json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> trimmedString(const json& object, const char* key)
{
    const auto* value = member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return Utf8Text::trimmed(value->get_ref<const std::string&>());
}

std::optional<std::int64_t> integerAt(const json& object, const char* key)
{
    const auto* value = member(object, key);
    // A non-integer value, such as 2.5 or "2", counts as absent.
    if (!value || !value->is_number_integer()) return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto big = value->get<std::uint64_t>();
        // Unsigned values above the int64 maximum count as absent rather than wrapping to a
        // negative number.
        return big > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::nullopt : std::optional<std::int64_t>(std::int64_t(big));
    }
    return value->get<std::int64_t>();
}

bool flag(const json& object, const char* key)
{
    const auto* value = member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

} // namespace

std::optional<ShapeTurnResult> ShapeTurnResult::parse(std::string_view bytes)
{
    // With exceptions turned off, malformed input parses to a discarded value, which fails the
    // is_object check below.
    const auto object = json::parse(bytes, nullptr, false);
    if (!object.is_object() || object.contains("error")) return std::nullopt;

    ShapeTurnResult r;
    r.say = trimmedString(object, "say").value_or("");
    r.proposals = ShapedProposal::parse(object);
    // A question is dropped whenever cards came with the reply, so finishTurn sees either cards or
    // a question, never both.
    if (auto ask = trimmedString(object, "ask"); ask && !ask->empty() && r.proposals.empty()) r.ask = std::move(ask);
    r.options = readOptions(member(object, "options"), r.ask);
    // Zero or negative counts leave questionsLeft at its default; large ones are clamped to the
    // int maximum.
    if (const auto left = integerAt(object, "questionsLeft"); left && *left >= 1)
        r.questionsLeft = int(std::min<std::int64_t>(*left, std::numeric_limits<int>::max()));
    const auto* source = member(object, "source");
    // Only the exact string "fallback" marks a reply as not from the coach; a missing or
    // non-string source counts as from the coach.
    r.fromCoach = !(source && source->is_string() && source->get_ref<const std::string&>() == "fallback");
    if (auto precedent = trimmedString(object, "precedentUsed"); precedent && !precedent->empty()) r.precedentUsed = std::move(precedent);
    if (const auto* tools = member(object, "observedTools"); tools && tools->is_array()) {
        for (const auto& tool : *tools) {
            if (r.observedTools.size() == kMaxTools) break;
            if (!tool.is_string()) continue;
            auto trimmed = Utf8Text::trimmed(tool.get_ref<const std::string&>());
            if (!trimmed.empty()) r.observedTools.push_back(std::move(trimmed));
        }
    }
    // A value outside the int range leaves slotsLeft unset rather than truncating it.
    if (const auto slots = integerAt(object, "slotsLeft"); slots && *slots >= std::numeric_limits<int>::min() && *slots <= std::numeric_limits<int>::max())
        r.slotsLeft = int(*slots);
    r.capReached = flag(object, "capReached");
    r.splitOffer = flag(object, "splitOffer");
    if (const auto* list = member(object, "uncertainties"); list && list->is_array()) {
        for (const auto& entry : *list) {
            if (r.uncertainties.size() == kMaxUncertainties) break;
            if (!entry.is_object()) continue;
            auto field = trimmedString(entry, "field");
            if (!field || field->empty()) continue;
            // An entry needs a non-empty field name; a missing reason becomes an empty string, and
            // a long one is cut to kReasonLength characters.
            r.uncertainties.push_back({std::move(*field), Utf8Text::prefix(trimmedString(entry, "reason").value_or(""), kReasonLength)});
        }
    }
    r.done = !r.proposals.empty();
    return r;
}

std::vector<std::string> ShapeTurnResult::readOptions(const json* value, const std::optional<std::string>& ask)
{
    std::vector<std::string> out;
    // Without a question there are no chips, even if the reply lists options.
    if (!ask || !value || !value->is_array()) return out;
    for (const auto& item : *value) {
        if (!item.is_string()) continue;
        auto option = Utf8Text::trimmed(item.get_ref<const std::string&>());
        if (option.empty()) continue;
        out.push_back(std::move(option));
        // Non-string and blank items are skipped without counting toward kMaxOptions.
        if (out.size() == kMaxOptions) break;
    }
    return out;
}
