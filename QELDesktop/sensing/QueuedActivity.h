#pragma once

#include "store/ActivityEvent.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// One row of the upload queue: the activity event and the account it was
// sensed under, so it is only ever uploaded with that account's token. On
// disk: the event's thirteen keys plus "user_id" (null when unknown).
struct QueuedActivity {
    ActivityEvent event;
    std::optional<std::string> userId;
};

void to_json(nlohmann::json& j, const QueuedActivity& row);
void from_json(const nlohmann::json& j, QueuedActivity& row);
