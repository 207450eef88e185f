#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// One finished activity segment, in the form it is queued on disk and
// uploaded to `activity_events`. Every key is always written; an absent
// optional value is written as null.
struct ActivityEvent {
    std::string ext_id; // device id, "-", start in whole milliseconds since 1970
    std::string device; // always "mac"
    std::string started_at; // ISO::fmt
    std::string ended_at;   // ISO::fmt
    std::optional<std::string> app_bundle;
    std::optional<std::string> app_name;
    std::optional<std::string> window_title;
    std::optional<std::string> category_hint;
    std::optional<std::int64_t> idle_ms;
    std::optional<std::string> session_id;
    std::optional<std::string> doc_title; // at most 200 characters
    std::optional<std::int64_t> typing_ms;
    std::optional<std::int64_t> chars_added;
};

// Decoding requires the four string keys (throws nlohmann::json::exception
// otherwise); the other nine may be missing or null.
void to_json(nlohmann::json& j, const ActivityEvent& event);
void from_json(const nlohmann::json& j, ActivityEvent& event);
