#include "shaping/ShapeTurnResult.h"

#include "platform/Utf8Text.h"

#include <nlohmann/json.hpp>

std::vector<std::string> ShapeTurnResult::options(const nlohmann::json* value, const std::optional<std::string>& ask)
{
    constexpr std::size_t kMaxOptions = 4;
    std::vector<std::string> out;
    if (!ask || !value || !value->is_array()) return out;
    for (const auto& item : *value) {
        if (!item.is_string()) continue;
        auto option = Utf8Text::trimmed(item.get_ref<const std::string&>());
        if (option.empty()) continue;
        out.push_back(std::move(option));
        if (out.size() == kMaxOptions) break;
    }
    return out;
}
