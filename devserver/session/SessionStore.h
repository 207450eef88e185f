#pragma once

#include "Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Database;

// The user's session rows, for the functions that create and change them.
// Every write moves `updated_at` forward (never backward, never twice to
// the same instant) and is noted for the realtime channel.
class SessionStore {
public:
    struct Row {
        std::string id;
        std::string userId;
        std::optional<std::string> commitmentId;
        std::string state;
        std::string mode;
        std::optional<std::int64_t> plannedStart;
        std::optional<std::int64_t> plannedEnd;
        std::string ownerDevice;
        Json data = Json::object();
        std::int64_t createdAt = 0;
        std::int64_t updatedAt = 0;
    };

    // A session that has finished, as the reports count it.
    struct Finished {
        std::string id;
        std::string state;
        std::string outcome; // its commitment's outcome statement (else title), "" without one
        std::int64_t startMs = 0;
        std::int64_t endMs = 0;
    };

    explicit SessionStore(Database& db) : db_(db) {}

    std::optional<Row> find(const std::string& userId, const std::string& id);
    // The most recently updated session in one of the ten open states.
    std::optional<Row> latestOpen(const std::string& userId);
    // The most recently updated running session guarded by the drift monitor.
    std::optional<Row> latestGuarded(const std::string& userId);
    bool hasFinishedFor(const std::string& userId, const std::string& commitmentId);
    // The user's sessions that finished at or after `fromMs`, latest end first.
    std::vector<Finished> finishedSince(const std::string& userId, std::int64_t fromMs);

    void insert(Row& row, std::int64_t nowMs);
    void save(Row& row, std::int64_t nowMs);
    // Deletes the commitment's sessions that are still open.
    void deleteOpenOf(const std::string& userId, const std::string& commitmentId);

private:
    std::optional<Row> one(const std::string& sqlTail, const std::vector<std::string>& params);

    Database& db_;
};
