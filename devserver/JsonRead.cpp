/*
 * Typed, non-throwing reads of JSON built from outside text. A shared lookup treats a missing key
 * and an explicit null alike, and each reader then checks the value's type before converting it.
 * Outside text is scanned for nesting depth before the library parser sees it.
 */
#include "JsonRead.h"

#include <cmath>
#include <limits>

namespace JsonRead {

namespace {

const Json* find(const Json& object, const std::string& key)
{
    // Reading a key from a non-object, such as a discarded parse result, yields nothing rather
    // than throwing.
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

} // namespace

Json parseOutside(const std::string& text, int maxDepth)
{
    // The parser takes a NUL for the end of its input and would ignore
    // whatever follows it; JSON text never holds one raw.
    if (text.find('\0') != std::string::npos) return Json(Json::value_t::discarded);
    // The depth count skips string contents, and a backslash inside a string skips the next
    // character so an escaped quote does not end it; with maxDepth 64, sixty-five opening brackets
    // outside strings return discarded before any parsing.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return Json(Json::value_t::discarded);
        } else if (c == ']' || c == '}') {
            // Unbalanced brackets can drive the count below zero; the parser below then rejects
            // the text.
            --depth;
        }
    }
    // No callback and exceptions off: malformed text becomes a discarded value instead of
    // throwing.
    return Json::parse(text, nullptr, false);
}

std::optional<std::string> string(const Json& object, const std::string& key)
{
    const Json* value = find(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::int64_t> asInteger(const Json& value)
{
    if (value.is_number_integer()) {
        // An unsigned value above the int64 maximum would wrap on conversion, so it is refused.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Only finite whole floats within 9e15 are taken, a range where doubles hold every integer
        // exactly: 3.0 gives 3, while 3.5 and 1e16 give nothing.
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.0e15) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<std::int64_t> integer(const Json& object, const std::string& key)
{
    const Json* value = find(object, key);
    if (!value) return std::nullopt;
    return asInteger(*value);
}

std::optional<double> number(const Json& object, const std::string& key)
{
    const Json* value = find(object, key);
    // is_number also accepts integer values, which convert to double.
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::optional<bool> boolean(const Json& object, const std::string& key)
{
    const Json* value = find(object, key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

const Json* object(const Json& object, const std::string& key)
{
    const Json* value = find(object, key);
    return value && value->is_object() ? value : nullptr;
}

const Json* array(const Json& object, const std::string& key)
{
    const Json* value = find(object, key);
    return value && value->is_array() ? value : nullptr;
}

std::optional<std::vector<std::string>> asStrings(const Json& value)
{
    // All or nothing: one non-string element rejects the whole array, while an empty array gives
    // an empty list.
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& element : value) {
        if (!element.is_string()) return std::nullopt;
        out.push_back(element.get<std::string>());
    }
    return out;
}

} // namespace JsonRead
