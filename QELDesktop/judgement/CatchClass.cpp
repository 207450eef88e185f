#include "judgement/CatchClass.h"

#include <array>
#include <utility>

namespace Ladder {

namespace {
constexpr std::array<std::pair<CatchClass, std::string_view>, 5> kRaw{{
    {CatchClass::floor, "floor"},
    {CatchClass::rule, "rule"},
    {CatchClass::inferred, "inferred"},
    {CatchClass::dual, "dual"},
    {CatchClass::doorway, "doorway"},
}};
} // namespace

std::string_view rawValue(CatchClass kind)
{
    for (const auto& [value, raw] : kRaw)
        if (value == kind) return raw;
    return {};
}

std::optional<CatchClass> catchClass(std::string_view raw)
{
    for (const auto& [value, text] : kRaw)
        if (text == raw) return value;
    return std::nullopt;
}

bool isCertain(CatchClass kind)
{
    return kind == CatchClass::floor || kind == CatchClass::rule || kind == CatchClass::doorway;
}

} // namespace Ladder
