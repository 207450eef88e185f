#pragma once

#include "account/PendingUploads.h"
#include "platform/Clock.h"

#include <cstdint>
#include <functional>
#include <optional>

class SessionStore;

// The upload queue on disk, in the store's folder: pending.json, a JSON
// array of rows oldest first, each an activity event's thirteen keys plus
// "user_id" (the account it was sensed under; null when unknown, and such a
// row is never uploaded), and attempts.json, a JSON object from ext_id to
// failed attempts. Both are read whole and written whole, atomically; a
// missing or unreadable file reads as empty, and a queue holding rows that
// cannot be read is set aside before it is rewritten. Keeps the store's
// count of queued rows current. Main thread.
class PendingQueueFile final : public PendingUploads {
public:
    static constexpr std::size_t kBatch = 200;
    static constexpr int kMaxAttempts = 5;

    PendingQueueFile(SessionStore& store, const Clock& clock) : store_(store), clock_(clock) {}

    // Called after a settle that dropped rows at their fifth failure.
    std::function<void(std::int64_t overflow, std::int64_t deadLettered)> reportQueueLoss;

    Batch takeBatch(const std::string& userId) override;
    void settle(const std::string& userId, const std::set<std::string>& attempted, const std::set<std::string>& sent, bool reachedBackend) override;

    // One queued row, as the file holds it.
    struct Row {
        ActivityEvent event;
        std::optional<std::string> userId;
    };

private:
    struct Read {
        std::vector<Row> rows;
        bool damaged = false;
    };
    Read read();
    void write(const std::vector<Row>& rows, bool damaged);

    SessionStore& store_;
    const Clock& clock_;
};
