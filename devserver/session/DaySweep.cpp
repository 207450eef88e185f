/*
 * Compares the profile's lastDayKey with today. On a new day it archives the stale waiting
 * commitments, then stores today, so a later call on the same day returns at once.
 */
#include "session/DaySweep.h"

#include "JsonRead.h"
#include "session/CommitmentStore.h"
#include "session/ProfileState.h"

void DaySweep::runIfNewDay(const std::string& userId, const std::string& today, std::int64_t nowMs)
{
    Json appState = profiles_.read(userId);
    if (JsonRead::string(appState, "lastDayKey") == today) return;
    for (auto& row : commitments_.plannedBefore(userId, today, {"draft", "scheduled", "ready"})) {
        row.setStatus("archived");
        row.data["evaporatedAt"] = nowMs;
        if (JsonRead::string(row.data, "priority") == "primary") row.setPriority("secondary");
        commitments_.save(row, nowMs);
    }
    // Stored only after every row is saved, so the day is marked swept once the sweep has run.
    appState["lastDayKey"] = today;
    profiles_.write(userId, appState, nowMs);
}
