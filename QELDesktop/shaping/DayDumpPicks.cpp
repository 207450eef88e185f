#include "shaping/DayDumpPicks.h"

#include "platform/Utf8Text.h"

#include <algorithm>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

bool hasText(const json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() && !Utf8Text::trimmed(it->get_ref<const std::string&>()).empty();
}

} // namespace

std::optional<DayDumpPicks> DayDumpPicks::parse(std::string_view bytes)
{
    const auto object = json::parse(bytes, nullptr, false);
    if (!object.is_object() || object.contains("error")) return std::nullopt;
    DayDumpPicks out;
    const auto picks = object.find("picks");
    if (picks != object.end() && picks->is_array() && std::all_of(picks->begin(), picks->end(), [](const json& p) { return p.is_object(); })) {
        for (const auto& pick : *picks) {
            // The raw object decides, before the proposal trims its sites.
            if (hasText(pick, "title") && hasText(pick, "definitionOfDone") && hasText(pick, "minimumProgress")) out.picks.emplace_back(pick);
        }
    }
    if (out.picks.empty()) return std::nullopt;
    if (const auto ids = object.find("itemIds"); ids != object.end() && ids->is_array()) {
        for (const auto& id : *ids) {
            if (id.is_string()) out.itemIds.push_back(id.get<std::string>());
        }
    }
    return out;
}
