#pragma once

#include "platform/Clock.h"
#include "platform/StrictJson.h"
#include "records/ReferenceDate.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Strict reading of record fields. A required key must be present with a
// value of its type; an optional key may be missing or null. Anything else
// throws nlohmann::json::type_error (or out_of_range for a missing key), so
// the whole record fails to decode: the records have no partial reads.
// Stricter than nlohmann's own get<>, which reads true as the number 1 and
// cuts 1.5 down to the integer 1.
namespace JsonFields {

template <typename Json>
[[noreturn]] void wrongType(const Json& value, const char* expected)
{
    throw nlohmann::json::type_error::create(302, std::string("expected ") + expected + ", found " + value.type_name(), &value);
}

template <typename Json>
void requireObject(const Json& value)
{
    if (!value.is_object()) wrongType(value, "an object");
}

template <typename Json>
std::string asString(const Json& value)
{
    if (!value.is_string()) wrongType(value, "a string");
    return value.template get<std::string>();
}

template <typename Json>
bool asBool(const Json& value)
{
    if (!value.is_boolean()) wrongType(value, "a Boolean");
    return value.template get<bool>();
}

template <typename Json>
double asNumber(const Json& value)
{
    if (!value.is_number()) wrongType(value, "a number");
    return value.template get<double>();
}

// A whole number, as StrictJson reads it everywhere.
template <typename Json>
std::int64_t asInteger(const Json& value)
{
    if (const auto whole = StrictJson::wholeNumber(value)) return *whole;
    wrongType(value, "a whole number");
}

// A store date: seconds since 2001-01-01 UTC.
template <typename Json>
WallTime asDate(const Json& value)
{
    auto date = ReferenceDate::date(asNumber(value));
    if (!date) wrongType(value, "a date in range");
    return *date;
}

template <typename Json>
std::vector<std::string> asStringList(const Json& value)
{
    if (!value.is_array()) wrongType(value, "an array");
    std::vector<std::string> out;
    out.reserve(value.size());
    for (const auto& item : value) out.push_back(asString(item));
    return out;
}

// An object read as a map, each value by `read`.
template <typename Json, typename Read>
auto asMap(const Json& value, Read read)
{
    requireObject(value);
    std::map<std::string, decltype(read(value))> out;
    for (auto it = value.begin(); it != value.end(); ++it) out.emplace(it.key(), read(it.value()));
    return out;
}

// The value of a required key; throws out_of_range when it is missing.
template <typename Json>
const Json& required(const Json& object, const char* key)
{
    return object.at(key);
}

// The value of an optional key, or nothing when it is missing or null.
template <typename Json>
const Json* optional(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

template <typename Json, typename Read>
auto optionalField(const Json& object, const char* key, Read read) -> std::optional<decltype(read(object))>
{
    const Json* value = optional(object, key);
    if (!value) return std::nullopt;
    return read(*value);
}

// Read functions to hand to asMap and optionalField.
inline constexpr auto string = [](const auto& v) { return asString(v); };
inline constexpr auto boolean = [](const auto& v) { return asBool(v); };
inline constexpr auto number = [](const auto& v) { return asNumber(v); };
inline constexpr auto integer = [](const auto& v) { return asInteger(v); };
inline constexpr auto date = [](const auto& v) { return asDate(v); };
inline constexpr auto stringList = [](const auto& v) { return asStringList(v); };

// Writes `value` under `key` only when present.
template <typename Json, typename T>
void putOptional(Json& object, const char* key, const std::optional<T>& value)
{
    if (value) object[key] = *value;
}

template <typename Json>
void putOptionalDate(Json& object, const char* key, const std::optional<WallTime>& value)
{
    if (value) object[key] = ReferenceDate::seconds(*value);
}

} // namespace JsonFields
