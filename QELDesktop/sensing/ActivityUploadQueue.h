#pragma once

#include "account/PendingUploads.h"
#include "platform/Clock.h"
#include "sensing/ActivityQueue.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class SessionStore;

// The activity upload queue on disk (pending.json with attempts.json in the
// store's folder): finished rows are appended, the oldest dropped beyond
// 2000; an upload takes the signed-in account's oldest 200 and settles them
// afterwards. Rows of another account wait for that account. A queue file
// that cannot be read whole is set aside before it is rewritten, keeping
// every row that could be read; when it cannot be set aside it is left as it
// is and the queue lives in memory until the program quits. Rows lost to the
// cap are counted for their account in pending-overflow.json (so a quit does
// not lose them) and reported once, with that account's next upload that
// reached the backend. Main thread.
class ActivityUploadQueue final : public PendingUploads {
public:
    struct Hooks {
        std::function<void()> flushPending;
        // Records "mac_activity_queue_loss" for the signed-in account.
        std::function<void(std::int64_t overflow, std::int64_t deadLettered)> reportQueueLoss;
    };

    ActivityUploadQueue(SessionStore& store, const Clock& clock, Hooks hooks) : store_(store), clock_(clock), hooks_(std::move(hooks)) {}

    // A finished segment: queued, then an upload is tried.
    void enqueue(const QueuedActivity& row);

    // The rows an upload of this account sends (oldest first, at most 200).
    Batch takeBatch(const std::string& userId) override;

    // After an upload of this account's batch: `sent` holds what the
    // backend stored (empty when the insert failed). `reachedBackend` tells
    // that the backend answered, so the account's losses can be reported.
    void settle(const std::string& userId, const std::set<std::string>& attempted, const std::set<std::string>& sent,
                bool reachedBackend) override;

private:
    std::vector<QueuedActivity> read();
    void write(const std::vector<QueuedActivity>& queue);

    SessionStore& store_;
    const Clock& clock_;
    Hooks hooks_;
    // Set while a damaged queue file could not be set aside: the queue's
    // rows, which must not be written over that file.
    std::optional<std::vector<QueuedActivity>> inMemory_;
};
