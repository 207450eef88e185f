/*
 * Parses the update manifest JSON and orders dotted version strings. compare splits both versions
 * with segments and compares them position by position.
 */
#include "app/UpdateCheck.h"

#include "platform/Utf8Text.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace UpdateCheck {

std::optional<LatestBuild> parse(std::string_view body)
{
    // Exceptions are off, so malformed JSON yields a discarded value that fails the object check.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto version = json.find("version");
    if (version == json.end() || !version->is_string()) return std::nullopt;
    LatestBuild build;
    build.version = Utf8Text::trimmed(version->get<std::string>());
    if (build.version.empty()) return std::nullopt;
    if (const auto min = json.find("minMacOS"); min != json.end() && min->is_string()) build.minMacOS = min->get<std::string>();
    return build;
}

std::vector<long long> segments(std::string_view version)
{
    std::vector<long long> out;
    std::size_t start = 0;
    // `<=` lets the piece after the last dot be read. Empty pieces, as in "1..2" or "1.", are
    // skipped. Example: "2.10b.x" gives 2, 10, 0.
    while (start <= version.size()) {
        const auto dot = version.find('.', start);
        const auto piece = version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!piece.empty()) {
            std::size_t digits = 0;
            while (digits < piece.size() && piece[digits] >= '0' && piece[digits] <= '9') ++digits;
            long long number = 0;
            // from_chars fails when the digits overflow long long, and the piece then counts as 0.
            if (digits == 0 || std::from_chars(piece.data(), piece.data() + digits, number).ec != std::errc()) number = 0;
            out.push_back(number);
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

Order compare(std::string_view a, std::string_view b)
{
    const auto x = segments(a), y = segments(b);
    // Example: "1.10" against "1.9" compares 1 with 1, then 10 with 9, so it is descending,
    // meaning newer.
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const long long l = i < x.size() ? x[i] : 0, r = i < y.size() ? y[i] : 0;
        if (l < r) return Order::ascending;
        if (l > r) return Order::descending;
    }
    return Order::same;
}

} // namespace UpdateCheck
