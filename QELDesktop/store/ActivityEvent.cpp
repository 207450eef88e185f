#include "store/ActivityEvent.h"

#include <nlohmann/json.hpp>

namespace {

template <typename T>
nlohmann::json orNull(const std::optional<T>& value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

template <typename T>
std::optional<T> optionalField(const nlohmann::json& j, const char* key)
{
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return it->get<T>();
}

} // namespace

void to_json(nlohmann::json& j, const ActivityEvent& e)
{
    j = nlohmann::json{
        {"ext_id", e.ext_id},
        {"device", e.device},
        {"started_at", e.started_at},
        {"ended_at", e.ended_at},
        {"app_bundle", orNull(e.app_bundle)},
        {"app_name", orNull(e.app_name)},
        {"window_title", orNull(e.window_title)},
        {"category_hint", orNull(e.category_hint)},
        {"idle_ms", orNull(e.idle_ms)},
        {"session_id", orNull(e.session_id)},
        {"doc_title", orNull(e.doc_title)},
        {"typing_ms", orNull(e.typing_ms)},
        {"chars_added", orNull(e.chars_added)},
    };
}

void from_json(const nlohmann::json& j, ActivityEvent& e)
{
    e.ext_id = j.at("ext_id").get<std::string>();
    e.device = j.at("device").get<std::string>();
    e.started_at = j.at("started_at").get<std::string>();
    e.ended_at = j.at("ended_at").get<std::string>();
    e.app_bundle = optionalField<std::string>(j, "app_bundle");
    e.app_name = optionalField<std::string>(j, "app_name");
    e.window_title = optionalField<std::string>(j, "window_title");
    e.category_hint = optionalField<std::string>(j, "category_hint");
    e.idle_ms = optionalField<std::int64_t>(j, "idle_ms");
    e.session_id = optionalField<std::string>(j, "session_id");
    e.doc_title = optionalField<std::string>(j, "doc_title");
    e.typing_ms = optionalField<std::int64_t>(j, "typing_ms");
    e.chars_added = optionalField<std::int64_t>(j, "chars_added");
}
