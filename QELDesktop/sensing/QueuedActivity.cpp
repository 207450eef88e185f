/*
 * Converts a queue row to and from the event's JSON object plus a "user_id" key.
 */
#include "sensing/QueuedActivity.h"

#include <nlohmann/json.hpp>

void to_json(nlohmann::json& j, const QueuedActivity& row)
{
    j = row.event;
    j["user_id"] = row.userId ? nlohmann::json(*row.userId) : nlohmann::json(nullptr);
}

void from_json(const nlohmann::json& j, QueuedActivity& row)
{
    row.event = j.get<ActivityEvent>();
    auto it = j.find("user_id");
    // A missing or non-string value reads as unknown.
    row.userId = it != j.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
}
