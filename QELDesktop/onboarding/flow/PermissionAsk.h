#pragma once

#include <array>
#include <optional>
#include <string_view>

// The onboarding's three permission asks, in the order they are asked; the
// raw values are their names.
enum class PermissionAsk { apps, browser, calendar };

namespace PermissionAsks {
inline constexpr std::array<PermissionAsk, 3> all = {PermissionAsk::apps, PermissionAsk::browser, PermissionAsk::calendar};

constexpr std::string_view rawValue(PermissionAsk ask)
{
    switch (ask) {
    case PermissionAsk::apps: return "apps";
    case PermissionAsk::browser: return "browser";
    case PermissionAsk::calendar: return "calendar";
    }
    return "apps";
}

constexpr std::optional<PermissionAsk> fromRawValue(std::string_view raw)
{
    for (const auto ask : all) {
        if (rawValue(ask) == raw) return ask;
    }
    return std::nullopt;
}
} // namespace PermissionAsks
