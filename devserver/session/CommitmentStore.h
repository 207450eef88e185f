#pragma once

#include "Json.h"
#include "db/DbValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Database;

// The user's commitment rows, for the functions that move them through the
// day. `status` and `priority` mirror the document's keys of the same names;
// every write moves `updated_at` forward and is noted for the realtime
// channel.
class CommitmentStore {
public:
    struct Row {
        std::string id;
        std::string userId;
        Json data = Json::object();
        std::int64_t createdAt = 0;
        std::int64_t updatedAt = 0;

        std::string status() const;
        void setStatus(const std::string& status);
        void setPriority(const std::string& priority);
    };

    explicit CommitmentStore(Database& db) : db_(db) {}

    std::optional<Row> find(const std::string& userId, const std::string& id);
    // The user's rows whose document plans them for `dayKey`.
    std::vector<Row> plannedFor(const std::string& userId, const std::string& dayKey);
    // Rows in one of `statuses` planned before `dayKey`.
    std::vector<Row> plannedBefore(const std::string& userId, const std::string& dayKey, const std::vector<std::string>& statuses);

    void insert(Row& row, std::int64_t nowMs);
    void save(Row& row, std::int64_t nowMs);

private:
    std::vector<Row> many(const std::string& sqlTail, const std::vector<DbValue>& params);

    Database& db_;
};
