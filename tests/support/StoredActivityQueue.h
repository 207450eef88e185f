#pragma once

#include "platform/AtomicFile.h"
#include "sensing/ActivityJournal.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A queued row of one minute, of this account.
inline QueuedActivity queuedActivity(const std::string& id, std::optional<std::string> user = "u1")
{
    QueuedActivity r;
    r.event = {id, "mac", "2026-01-01T09:00:00.000Z", "2026-01-01T09:01:00.000Z"};
    r.userId = std::move(user);
    return r;
}

// What the activity queue's journal in `folder` holds.
inline ActivityQueue::State storedActivityQueue(const std::filesystem::path& folder)
{
    return ActivityQueue::replay(AtomicFile::read(folder / ActivityJournal::kFileName).value_or("")).state;
}

inline std::vector<std::string> storedActivityIds(const std::filesystem::path& folder)
{
    std::vector<std::string> out;
    for (const auto& row : storedActivityQueue(folder).rows) out.push_back(row.event.ext_id);
    return out;
}
