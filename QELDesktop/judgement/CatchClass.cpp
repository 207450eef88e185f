/*
 * Converts catch classes to and from their raw words through one table, and marks floor, rule and
 * doorway as certain.
 */
#include "judgement/CatchClass.h"

#include "platform/RawValueTable.h"

namespace Ladder {

namespace {
constexpr RawValueTable<CatchClass, 5> kRaw{{{
    {CatchClass::floor, "floor"},
    {CatchClass::rule, "rule"},
    {CatchClass::inferred, "inferred"},
    {CatchClass::dual, "dual"},
    {CatchClass::doorway, "doorway"},
}}};
} // namespace

std::string_view rawValue(CatchClass kind) { return kRaw.raw(kind); }
std::optional<CatchClass> catchClass(std::string_view raw) { return kRaw.value(raw); }

bool isCertain(CatchClass kind)
{
    // `inferred` and `dual` are the classes that give false.
    return kind == CatchClass::floor || kind == CatchClass::rule || kind == CatchClass::doorway;
}

} // namespace Ladder
