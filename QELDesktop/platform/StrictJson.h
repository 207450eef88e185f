#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Strict decoding of backend replies: a required key must be present, not
// null and of its type; an optional one may be missing or null; nothing is
// converted (no number from text, no text from a number). A failure throws
// nlohmann::json::exception, and one bad row fails the whole reply.
namespace StrictJson {

// The one reading of whole numbers, for the store's files, the backend's
// replies and the event log alike. A JSON value: an integer within 64 bits,
// or a number without a fraction inside that range (15.0 is 15); 15.5, true
// and "15" are not whole numbers.
template <typename Json>
std::optional<std::int64_t> wholeNumber(const Json& value)
{
    if (value.is_number_unsigned()) {
        const auto u = value.template get<std::uint64_t>();
        if (u > std::uint64_t(INT64_MAX)) return std::nullopt;
        return std::int64_t(u);
    }
    if (value.is_number_integer()) return value.template get<std::int64_t>();
    if (value.is_number_float()) {
        const double d = value.template get<double>();
        // 2^63 itself is out of range; every double below it converts exactly.
        if (std::isfinite(d) && d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) return std::int64_t(d);
    }
    return std::nullopt;
}

// Text: one optional "+" or "-", then ASCII digits only, within 64 bits.
inline std::optional<std::int64_t> wholeNumber(std::string_view text)
{
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    const std::string_view digits = !plus && !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

namespace detail {

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

[[noreturn]] inline void mismatch(const nlohmann::json& where, const char* key)
{
    throw nlohmann::json::type_error::create(302, std::string("wrong type at ") + key, &where);
}

template <typename T>
T convert(const nlohmann::json& value, const char* key)
{
    if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) mismatch(value, key);
        return value.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) mismatch(value, key);
        return value.get<bool>();
    } else if constexpr (std::is_same_v<T, double>) {
        if (!value.is_number()) mismatch(value, key);
        return value.get<double>();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        const auto whole = wholeNumber(value);
        if (!whole) mismatch(value, key);
        return *whole;
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        return value;
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array()) mismatch(value, key);
        T out;
        out.reserve(value.size());
        for (const auto& element : value) out.push_back(convert<typename T::value_type>(element, key));
        return out;
    } else {
        if (!value.is_object()) mismatch(value, key);
        return value.get<T>(); // the record's own from_json
    }
}

} // namespace detail

template <typename T>
void required(const nlohmann::json& object, const char* key, T& out)
{
    if (!object.is_object()) detail::mismatch(object, key);
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) throw nlohmann::json::out_of_range::create(403, std::string("missing ") + key, &object);
    out = detail::convert<T>(*it, key);
}

template <typename T>
void optional(const nlohmann::json& object, const char* key, std::optional<T>& out)
{
    if (!object.is_object()) detail::mismatch(object, key);
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        out.reset();
        return;
    }
    out = detail::convert<T>(*it, key);
}

// The body as JSON, or nothing when it is not JSON.
inline std::optional<nlohmann::json> parse(std::string_view body)
{
    auto value = nlohmann::json::parse(body, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// An array of records, or nothing when it is not an array or any element
// does not decode.
template <typename T>
std::optional<std::vector<T>> rowsOf(const nlohmann::json& value)
{
    if (!value.is_array()) return std::nullopt;
    try {
        return detail::convert<std::vector<T>>(value, "rows");
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// The same for a reply body, which must be JSON.
template <typename T>
std::optional<std::vector<T>> rows(std::string_view body)
{
    auto value = parse(body);
    if (!value) return std::nullopt;
    return rowsOf<T>(*value);
}

// Serialised compactly; nothing when a text is not valid UTF-8.
inline std::optional<std::string> serialise(const nlohmann::json& value)
{
    try {
        return value.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace StrictJson
