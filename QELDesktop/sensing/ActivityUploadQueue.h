#pragma once

#include "account/PendingUploads.h"
#include "platform/Clock.h"
#include "platform/WeakGuard.h"
#include "sensing/ActivityQueue.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ActivityJournal;
class MainQueue;
class SerialQueue;
class SessionStore;

// The activity upload queue: finished rows are appended, the oldest dropped
// beyond 2000; an upload takes the signed-in account's oldest 200 and
// settles them afterwards. Rows of another account wait for that account.
// Rows lost to the cap are counted for their account (kept on disk, so a
// quit does not lose them) and reported once, with that account's next
// upload that reached the backend.
//
// The queue is kept in memory on the main thread and on disk by an
// ActivityJournal on `files`, which is read once when the queue is made:
// until that read has come back, uploads take nothing, and rows queued
// meanwhile join the ones read. Nothing here waits on the disk. Main thread;
// work left on `files` holds only the journal, never the queue.
class ActivityUploadQueue final : public PendingUploads {
public:
    struct Hooks {
        std::function<void()> flushPending;
        // Records "mac_activity_queue_loss" for the signed-in account.
        std::function<void(std::int64_t overflow, std::int64_t deadLettered)> reportQueueLoss;
    };

    ActivityUploadQueue(SessionStore& store, const Clock& clock, MainQueue& queue, SerialQueue& files, Hooks hooks);
    ~ActivityUploadQueue() override;

    // A finished segment: queued, then an upload is tried.
    void enqueue(const QueuedActivity& row);

    // The rows an upload of this account sends (oldest first, at most 200).
    Batch takeBatch(const std::string& userId) override;

    // After an upload of this account's batch: `sent` holds what the
    // backend stored (empty when the insert failed). `reachedBackend` tells
    // that the backend answered, so the account's losses can be reported.
    void settle(const std::string& userId, const std::set<std::string>& attempted, const std::set<std::string>& sent,
                bool reachedBackend) override;

    bool loaded() const { return loaded_; }
    // The rows waiting, oldest first, as held in memory.
    const ActivityQueue::Rows& rows() const { return state_.rows; }

private:
    void opened(ActivityQueue::State stored);
    void change(const ActivityQueue::Change& change);

    SessionStore& store_;
    Hooks hooks_;
    SerialQueue& files_;
    std::shared_ptr<ActivityJournal> journal_;
    ActivityQueue::State state_;
    bool loaded_ = false;
    LifetimeToken lifetime_; // last: the journal's answer is dropped once the queue is gone
};
