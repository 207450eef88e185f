/*
 * Reads the backend's day dump JSON into DayDumpTurn, DayDumpItem and DayDumpEdit values, skipping
 * malformed pieces instead of failing the whole reply. parseEnvelope unwraps the record, writes
 * the envelope's slots into it, serializes it again and hands it to parse, so both entry points
 * share one set of rules. A turn is refused only when the body is not an object, carries "error",
 * or keeps no usable item.
 */
#include "shaping/DayDumpTurn.h"

#include "records/DayDumpEdit.h"

#include "platform/Utf8Text.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

// A JSON integer (not 2.0, not a boolean), clamped to 0 and an int's range.
int count(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return 0;
    // Unsigned values are read as 64-bit unsigned first, so a huge count clamps to int's maximum
    // instead of wrapping; 5000000000 becomes 2147483647.
    if (it->is_number_unsigned()) return int(std::min<std::uint64_t>(it->get<std::uint64_t>(), std::numeric_limits<int>::max()));
    // Signed values clamp at both ends, so -3 reads as 0. Floats such as 2.0 and booleans were
    // already turned into 0 above.
    return int(std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, std::numeric_limits<int>::max()));
}

// The pointer refers into `object` and is valid only while that json lives. It is null for an
// absent or non-string value.
const std::string* stringAt(const json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

} // namespace

std::optional<DayDumpEdit> DayDumpEdit::parse(const json* value)
{
    if (!value || !value->is_object()) return std::nullopt;
    DayDumpEdit edit{count(*value, "merged"), count(*value, "dropped"), count(*value, "added"), count(*value, "picked"), count(*value, "unpicked")};
    // An edit whose five counts are all zero counts as no edit. That includes counts that were
    // absent, negative or not integers.
    if (edit == DayDumpEdit{}) return std::nullopt;
    return edit;
}

std::optional<DayDumpItem> DayDumpItem::parse(const json& value)
{
    if (!value.is_object()) return std::nullopt;
    const auto* id = stringAt(value, "id");
    const auto* text = stringAt(value, "text");
    // An item needs a non-empty id and a text string. Text that is blank after trimming is refused
    // just below.
    if (!id || id->empty() || !text) return std::nullopt;
    DayDumpItem item;
    item.id = *id;
    item.text = Utf8Text::trimmed(*text);
    if (item.text.empty()) return std::nullopt;
    // The commitment id is kept only when it is non-blank after trimming, so "  " leaves the item
    // without one.
    if (const auto* commitment = stringAt(value, "commitmentId")) {
        auto trimmed = Utf8Text::trimmed(*commitment);
        if (!trimmed.empty()) item.commitmentId = std::move(trimmed);
    }
    // Only a real JSON true sets a flag; the string "true" or the number 1 reads as false.
    const auto flag = [&](const char* key) {
        const auto it = value.find(key);
        return it != value.end() && it->is_boolean() && it->get<bool>();
    };
    item.picked = flag("picked");
    item.proposed = flag("proposed");
    if (const auto* why = stringAt(value, "why")) item.why = Utf8Text::trimmed(*why);
    // Origin and where are taken untrimmed. When they are absent, the struct defaults "dump" and
    // "screen" stay.
    if (const auto* origin = stringAt(value, "origin")) item.origin = *origin;
    if (const auto* where = stringAt(value, "where")) item.placeKey = *where;
    return item;
}

std::optional<DayDumpTurn> DayDumpTurn::parse(std::string_view bytes)
{
    const auto object = json::parse(bytes, nullptr, false);
    if (!object.is_object() || object.contains("error")) return std::nullopt;
    DayDumpTurn turn;
    if (const auto items = object.find("items"); items != object.end() && items->is_array()) {
        for (const auto& value : *items) {
            if (auto item = DayDumpItem::parse(value)) turn.items.push_back(std::move(*item));
        }
    }
    // Items that failed to parse were skipped; if none survived, the whole turn is refused.
    if (turn.items.empty()) return std::nullopt;
    if (const auto* say = stringAt(object, "say")) turn.say = Utf8Text::trimmed(*say);
    turn.openSlots = count(object, "slots");
    const auto* source = stringAt(object, "source");
    // Any source other than "fallback", including a missing one, counts as coming from the coach.
    turn.fromCoach = !(source && *source == "fallback");
    return turn;
}

std::optional<DayDumpTurn> DayDumpTurn::parseEnvelope(std::string_view bytes)
{
    const auto envelope = json::parse(bytes, nullptr, false);
    if (!envelope.is_object()) return std::nullopt;
    const auto record = envelope.find("record");
    if (record == envelope.end() || !record->is_object()) return std::nullopt;
    auto copy = *record;
    const auto slots = envelope.find("slots");
    // The envelope's slots replace the record's own. With no envelope slots, 0 is written, so a
    // record holding slots 3 still yields openSlots 0.
    copy["slots"] = slots != envelope.end() ? *slots : json(0);
    // Parsing the serialized record reuses every body rule, including refusal when the record
    // itself carries "error".
    return parse(copy.dump());
}
