#include "shaping/DayDumpPicks.h"

#include "platform/Utf8Text.h"

#include <algorithm>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

bool pickHasText(const json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() && !Utf8Text::trimmed(it->get_ref<const std::string&>()).empty();
}

} // namespace

std::optional<DayDumpPicks> DayDumpPicks::parse(std::string_view bytes)
{
    const auto object = json::parse(bytes, nullptr, false);
    if (!object.is_object() || object.contains("error")) return std::nullopt;
    const auto picks = object.find("picks");
    if (picks == object.end() || !picks->is_array() || !std::all_of(picks->begin(), picks->end(), [](const json& p) { return p.is_object(); }))
        return std::nullopt;
    std::vector<std::string> ids;
    if (const auto list = object.find("itemIds"); list != object.end() && list->is_array()) {
        for (const auto& id : *list) {
            if (id.is_string()) ids.push_back(id.get<std::string>());
        }
    }
    // A pick is known by the item it was shaped from; without a partner for
    // every pick no pairing can be trusted, and a commit would mark the
    // wrong items.
    if (ids.size() != picks->size()) return std::nullopt;
    DayDumpPicks out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto& pick = (*picks)[i];
        // The raw object decides, before the proposal trims its sites.
        if (!pickHasText(pick, "title") || !pickHasText(pick, "definitionOfDone") || !pickHasText(pick, "minimumProgress")) continue;
        out.picks.emplace_back(pick);
        out.itemIds.push_back(ids[i]);
    }
    if (out.picks.empty()) return std::nullopt;
    return out;
}
