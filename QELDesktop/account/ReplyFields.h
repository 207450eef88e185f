#pragma once

#include <nlohmann/json.hpp>
#include <optional>

// Lenient readers of the backend's account replies: a missing key or a
// value of another type reads as nothing, and the caller's default applies.
namespace ReplyFields {

inline std::optional<bool> boolean(const nlohmann::json& reply, const char* key)
{
    const auto it = reply.find(key);
    if (it == reply.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

} // namespace ReplyFields
