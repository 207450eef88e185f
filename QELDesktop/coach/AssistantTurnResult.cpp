/*
 * Parses one coach reply into an AssistantTurnResult, leaving wrong-typed fields empty rather than
 * failing. Small helpers find a member, a string member, or the string items of an array member.
 * parse runs each field through them or through the parsers for proposals, intents, dump edits and
 * options, then settles done and ask. A reply carrying proposals, intents, drops, a dump flag or
 * an edit, or saying done, is done and loses its question.
 */
#include "coach/AssistantTurnResult.h"

#include "platform/Utf8Text.h"
#include "shaping/ShapeTurnResult.h"

#include <limits>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

const json* member(const json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const std::string* string(const json& object, const char* key)
{
    const auto* value = member(object, key);
    // The pointer refers into the JSON and is valid only while that object lives.
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

std::vector<std::string> strings(const json& object, const char* key)
{
    std::vector<std::string> out;
    const auto* value = member(object, key);
    if (!value || !value->is_array()) return out;
    for (const auto& item : *value) {
        // Non-string items are skipped; they do not fail the list.
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
}

} // namespace

std::vector<CoachDrop> parseCoachDrops(const json* value)
{
    std::vector<CoachDrop> out;
    if (!value || !value->is_array()) return out;
    for (const auto& item : *value) {
        // Any non-object item rejects the whole list. A missing or empty type, by contrast, skips
        // only that entry.
        if (!item.is_object()) return {};
    }
    for (const auto& item : *value) {
        const auto* type = string(item, "type");
        if (!type || type->empty()) continue;
        const auto* reason = string(item, "reason");
        out.push_back({*type, reason ? *reason : std::string()});
        // Stops once kMaxDrops (8) entries are kept; skipped entries do not count toward it.
        if (out.size() == AssistantTurnResult::kMaxDrops) break;
    }
    return out;
}

bool AssistantTurnResult::isEmpty() const
{
    return say.empty() && !ask && proposals.empty() && intents.empty() && !dumped && !dumpEdit && dropped.empty();
}

std::optional<AssistantTurnResult> AssistantTurnResult::parse(std::string_view bytes)
{
    // Parses without exceptions: malformed bytes give a discarded value, which is not an object,
    // so the reply yields no result.
    const auto object = json::parse(bytes, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    // An error that still carries say is parsed, so the coach's words reach the user.
    if (object.contains("error") && !object.contains("say")) return std::nullopt;

    AssistantTurnResult r;
    const auto* source = string(object, "source");
    if (const auto* say = string(object, "say")) r.say = Utf8Text::trimmed(*say);
    // A coach_off reply that said nothing gets the fixed Settings sentence.
    if (source && *source == "coach_off" && r.say.empty()) r.say = kCoachOff;
    if (const auto* ask = string(object, "ask")) r.ask = Utf8Text::trimmed(*ask);
    r.proposals = ShapedProposal::parse(object);
    r.intents = AssistantIntent::parse(member(object, "intents"));
    if (const auto* dumped = member(object, "dumped"); dumped && dumped->is_boolean()) r.dumped = dumped->get<bool>();
    r.dumpEdit = DayDumpEdit::parse(member(object, "dumpEdit"));
    // The dump object is serialized back to text for DayDumpTurn's envelope parser.
    if (const auto* dump = member(object, "dump"); dump && dump->is_object()) r.dump = DayDumpTurn::parseEnvelope(dump->dump());

    for (auto& id : strings(object, "dumpItemIds")) {
        // Ids pair with proposals by position, so the list stops at the proposals' count. Empty
        // ids are skipped without taking a slot: 2 proposals with ids "a", "", "b", "c" keep a and
        // b.
        if (r.dumpItemIds.size() == r.proposals.size()) break;
        if (!id.empty()) r.dumpItemIds.push_back(std::move(id));
    }
    for (const auto& tool : strings(object, "observedTools")) {
        auto trimmed = Utf8Text::trimmed(tool);
        if (!trimmed.empty()) r.observedTools.push_back(std::move(trimmed));
        // The check follows the push, so up to 6 trimmed non-empty tools are kept, and blank ones
        // do not count.
        if (r.observedTools.size() == kMaxTools) break;
    }
    r.dropped = parseCoachDrops(member(object, "dropped"));

    const auto* doneKey = member(object, "done");
    if (!r.proposals.empty() || !r.intents.empty() || !r.dropped.empty() || r.dumped || r.dumpEdit
        || (doneKey && doneKey->is_boolean() && doneKey->get<bool>())) {
        r.done = true;
        // A done turn never asks.
        r.ask.reset();
    } else if (r.ask && r.ask->empty()) {
        // An ask that trimmed to empty counts as no question.
        r.ask.reset();
    }
    // Only the source "fallback" marks the answer as not from the coach; a missing source counts
    // as the coach's.
    r.fromCoach = !(source && *source == "fallback");
    if (const auto* slots = member(object, "slotsLeft"); slots && slots->is_number_integer()) {
        const auto value = slots->get<std::int64_t>();
        // Values outside int's range leave slotsLeft unset rather than being truncated.
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) r.slotsLeft = int(value);
    }
    // Options are read after ask is settled, so a done turn passes no question.
    r.options = ShapeTurnResult::readOptions(member(object, "options"), r.ask);
    if (const auto* turn = member(object, "turnId")) {
        // A positive integer id is kept as its decimal text, and a non-empty string as is. Zero,
        // negative numbers, floats and empty strings leave turnId unset.
        if (turn->is_number_integer()) {
            // Whole numbers from 0 up arrive unsigned.
            const bool positive = turn->is_number_unsigned() ? turn->get<std::uint64_t>() > 0 : turn->get<std::int64_t>() > 0;
            if (positive) r.turnId = turn->dump();
        } else if (turn->is_string() && !turn->get_ref<const std::string&>().empty()) {
            r.turnId = turn->get<std::string>();
        }
    }
    return r;
}
