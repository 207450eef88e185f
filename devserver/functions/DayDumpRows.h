#pragma once

#include "Json.h"

#include <cstdint>
#include <optional>
#include <string>

class Database;

// The caller's dump of one day, one row per user and day. Every write goes
// through save(), which notes the change for the realtime channel.
struct DayDumpRow {
    std::string id; // empty until the row is first saved
    Json record = Json{{"say", ""}, {"items", Json::array()}};

    static std::optional<DayDumpRow> read(Database& db, const std::string& userId, const std::string& day);
    // The item of the record with this id, or nothing.
    Json* item(const std::string& itemId);
    void save(Database& db, const std::string& userId, const std::string& day, std::int64_t nowMs);
};
