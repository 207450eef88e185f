/*
 * Reads the planning replies into the weekly and monthly report structs. Only a few fields are
 * required; when one fails, the whole reply is refused. Other fields fall back to zero, empty text
 * or nothing when missing or of the wrong type. The helpers return nothing or a shared empty
 * object for non-object input, so lookups can be chained without checks.
 */
#include "panel/PanelReports.h"

#include <cmath>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

std::optional<std::string> reportText(const json& object, const char* key)
{
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

const json& reportObject(const json& object, const char* key)
{
    // A static empty object lets callers keep a reference when the key is absent or not an object.
    static const json kEmpty = json::object();
    if (!object.is_object()) return kEmpty;
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : kEmpty;
}

} // namespace

namespace PanelReports {

std::optional<std::int64_t> wholeNumber(const json& object, const char* key)
{
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (!it->is_number_float()) return std::nullopt;
    const double value = it->get<double>();
    // Whole and within range; anything else counts as missing.
    if (!std::isfinite(value) || std::trunc(value) != value || std::fabs(value) > 9.0e15) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::optional<PanelWeekly> weekly(const json& reply)
{
    auto text = reportText(reply, "text");
    if (!text || text->empty()) return std::nullopt;
    // A missing or non-object "report" leaves every count at zero, and the reply is still
    // accepted.
    const json& report = reportObject(reply, "report");
    PanelWeekly out;
    out.text = std::move(*text);
    out.sessions = wholeNumber(report, "sessions").value_or(0);
    out.moved = wholeNumber(report, "moved").value_or(0);
    out.focusLabel = reportText(report, "focusLabel").value_or("");
    // "stated" and "split" come from the top level of the reply, not from "report".
    out.stated = reportText(reply, "stated");
    out.split = reportText(reply, "split");
    out.made = wholeNumber(report, "made").value_or(0);
    out.kept = wholeNumber(report, "kept").value_or(0);
    return out;
}

std::optional<PanelMonthly> monthly(const json& reply)
{
    if (!reply.is_object()) return std::nullopt;
    const auto emittable = reply.find("emittable");
    if (emittable == reply.end() || !emittable->is_boolean() || !emittable->get<bool>()) return std::nullopt;
    const auto recordIt = reply.find("record");
    if (recordIt == reply.end() || !recordIt->is_object()) return std::nullopt;
    const json& record = *recordIt;
    const auto doneIt = record.find("done");
    if (doneIt == record.end() || !doneIt->is_array() || doneIt->empty()) return std::nullopt;
    PanelMonthly out;
    for (const auto& item : *doneIt) {
        // One non-text entry refuses the whole reply, not just that entry.
        if (!item.is_string()) return std::nullopt;
        out.done.push_back(item.get<std::string>());
    }
    out.monthLabel = reportText(record, "monthLabel").value_or("");
    out.split = reportText(reply, "split");
    out.estimate = reportText(reply, "estimate");
    out.made = wholeNumber(record, "made").value_or(0);
    out.finished = wholeNumber(record, "finished").value_or(0);
    return out;
}

} // namespace PanelReports
