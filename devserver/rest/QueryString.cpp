/*
 * Splits a raw query into ordered, percent-decoded name and value pairs, and fails the whole parse
 * on a single bad escape.
 */
#include "rest/QueryString.h"

#include "platform/PercentEncoding.h"

namespace QueryString {

std::optional<Pairs> parse(const std::string& raw)
{
    Pairs out;
    size_t start = 0;
    // The <= comparison lets the piece after the last & be read. "a&&b" yields a and b, each with
    // an empty value, and a trailing & adds nothing.
    while (start <= raw.size()) {
        const size_t end = std::min(raw.find('&', start), raw.size());
        const std::string piece = raw.substr(start, end - start);
        if (!piece.empty()) {
            const size_t eq = piece.find('=');
            auto name = PercentEncoding::decode(piece.substr(0, eq));
            auto value = PercentEncoding::decode(eq == std::string::npos ? std::string() : piece.substr(eq + 1));
            if (!name || !value) return std::nullopt;
            out.emplace_back(std::move(*name), std::move(*value));
        }
        start = end + 1;
    }
    return out;
}

// The whole query is parsed on each call, so a bad escape anywhere in it hides even a well-formed
// name.
std::optional<std::string> value(const std::string& raw, const std::string& name)
{
    const auto pairs = parse(raw);
    if (!pairs) return std::nullopt;
    for (const auto& [key, val] : *pairs) {
        if (key == name) return val;
    }
    return std::nullopt;
}

} // namespace QueryString
