/*
 * Converts ActivityEvent to and from its queued JSON form. Encoding writes all thirteen keys and
 * turns each empty optional into null. Decoding reads them back with the JsonFields helpers.
 */
#include "store/ActivityEvent.h"

#include "records/JsonFields.h"

#include <nlohmann/json.hpp>

using namespace JsonFields;

namespace {

// Keeps the key with a null value instead of dropping it, so every event has the same set of keys.
template <typename T>
nlohmann::json orNull(const std::optional<T>& value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

} // namespace

void to_json(nlohmann::json& j, const ActivityEvent& e)
{
    // Plain nlohmann::json stores object keys sorted, so the written order is alphabetical, not
    // the order listed here.
    j = nlohmann::json{
        {"ext_id", e.ext_id},
        {"device", e.device},
        {"started_at", e.started_at},
        {"ended_at", e.ended_at},
        {"app_bundle", orNull(e.app_bundle)},
        {"app_name", orNull(e.app_name)},
        {"window_title", orNull(e.window_title)},
        {"category_hint", orNull(e.category_hint)},
        {"idle_ms", orNull(e.idle_ms)},
        {"session_id", orNull(e.session_id)},
        {"doc_title", orNull(e.doc_title)},
        {"typing_ms", orNull(e.typing_ms)},
        {"chars_added", orNull(e.chars_added)},
    };
}

void from_json(const nlohmann::json& j, ActivityEvent& e)
{
    requireObject(j);
    e.ext_id = asString(required(j, "ext_id"));
    e.device = asString(required(j, "device"));
    e.started_at = asString(required(j, "started_at"));
    e.ended_at = asString(required(j, "ended_at"));
    // A missing key and an explicit null both give an empty optional, so null-filled output from
    // to_json round-trips.
    e.app_bundle = optionalField(j, "app_bundle", string);
    e.app_name = optionalField(j, "app_name", string);
    e.window_title = optionalField(j, "window_title", string);
    e.category_hint = optionalField(j, "category_hint", string);
    // Integer fields are read with the integer reader, so a fractional or non-numeric value fails
    // the decode.
    e.idle_ms = optionalField(j, "idle_ms", integer);
    e.session_id = optionalField(j, "session_id", string);
    e.doc_title = optionalField(j, "doc_title", string);
    e.typing_ms = optionalField(j, "typing_ms", integer);
    e.chars_added = optionalField(j, "chars_added", integer);
}
