#pragma once

#include "platform/Clock.h"
#include "platform/RawValueTable.h"
#include "records/JsonFields.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The coding shared by the workspace files: nlohmann::json keeps object keys
// sorted at every level, dates are ISO-8601 in UTC to the whole second with
// "Z", and output is pretty-printed. Reading is strict about keys and types
// (JsonFields) but takes any ISO-8601 date, fractional seconds and offsets
// included, so a file touched by another writer still reads.
namespace WorkspaceJson {

using Json = nlohmann::json;

std::string dateText(WallTime time);
WallTime asDate(const Json& value);

template <typename Enum, std::size_t N>
Enum asEnum(const Json& value, const RawValueTable<Enum, N>& table)
{
    const auto raw = JsonFields::asString(value);
    const auto parsed = table.value(raw);
    if (!parsed) JsonFields::wrongType(value, "a known case");
    return *parsed;
}

// A list of records, each read with its own from_json.
template <typename T>
std::vector<T> asList(const Json& value)
{
    if (!value.is_array()) JsonFields::wrongType(value, "an array");
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& item : value) out.push_back(item.template get<T>());
    return out;
}

inline constexpr auto date = [](const Json& v) { return asDate(v); };

inline void putOptionalDate(Json& object, const char* key, const std::optional<WallTime>& value)
{
    if (value) object[key] = dateText(*value);
}

// Pretty-printed text; nothing when a text in it is not valid UTF-8.
std::optional<std::string> encode(const Json& value);

} // namespace WorkspaceJson
