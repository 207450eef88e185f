#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

// The text raw values of an enumeration, both ways: `raw(value)` and
// `value(raw)`, the latter nothing for an unknown text (compared exactly).
template <typename Enum, std::size_t N>
struct RawValueTable {
    std::array<std::pair<Enum, std::string_view>, N> rows;

    constexpr std::string_view raw(Enum value) const
    {
        for (const auto& [candidate, text] : rows)
            if (candidate == value) return text;
        return {};
    }

    constexpr std::optional<Enum> value(std::string_view raw) const
    {
        for (const auto& [candidate, text] : rows)
            if (text == raw) return candidate;
        return std::nullopt;
    }
};
