/*
 * Builds the add request's provenance keys from the struct's three fields, leaving out any key
 * whose value is blank or not recognised.
 */
#include "shaping/ShapingProvenance.h"

#include "platform/Utf8Text.h"

#include <nlohmann/json.hpp>

nlohmann::json ShapingProvenance::payload() const
{
    auto out = nlohmann::json::object();
    if (auto source = Utf8Text::trimmed(sourceText); !source.empty()) out["sourceText"] = std::move(source);
    if (shapedBy == "coach" || shapedBy == "fallback") out["shapedBy"] = shapedBy;
    if (precedentUsed && !precedentUsed->empty()) out["precedentUsed"] = *precedentUsed;
    return out;
}
