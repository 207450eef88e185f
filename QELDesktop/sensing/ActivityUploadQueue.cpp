#include "sensing/ActivityUploadQueue.h"

#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "sensing/ActivityJournal.h"
#include "store/SessionStore.h"

ActivityUploadQueue::ActivityUploadQueue(SessionStore& store, const Clock& clock, MainQueue& queue, SerialQueue& files, Hooks hooks)
    : store_(store), hooks_(std::move(hooks)), files_(files), journal_(std::make_shared<ActivityJournal>(store.dir()))
{
    auto done = lifetime_.guard([this](ActivityQueue::State stored) { opened(std::move(stored)); });
    files_.async([journal = journal_, now = clock.now(), &queue, done = std::move(done)]() mutable {
        queue.post([done = std::move(done), stored = journal->open(now)]() mutable { done(std::move(stored)); });
    });
}

ActivityUploadQueue::~ActivityUploadQueue() = default;

void ActivityUploadQueue::opened(ActivityQueue::State stored)
{
    // Rows queued while the file was read come after the ones it held, as
    // they do in the journal.
    auto early = std::move(state_.rows);
    state_ = std::move(stored);
    loaded_ = true;
    for (auto& row : early) state_.rows.push_back(std::move(row));
    if (const auto trim = ActivityQueue::trimChange(state_); trim.dropOldest > 0) change(trim);
    store_.setPendingCountCache(static_cast<std::int64_t>(state_.rows.size()));
    if (!state_.rows.empty() && hooks_.flushPending) hooks_.flushPending();
}

void ActivityUploadQueue::change(const ActivityQueue::Change& change)
{
    ActivityQueue::apply(state_, change);
    files_.async([journal = journal_, change] { journal->record(change); });
}

void ActivityUploadQueue::enqueue(const QueuedActivity& row)
{
    // Before the file is read the cap cannot be judged: it is applied once
    // the stored rows are in.
    change(loaded_ ? ActivityQueue::appendChange(state_, row) : ActivityQueue::Change{.add = row});
    if (loaded_) store_.setPendingCountCache(static_cast<std::int64_t>(state_.rows.size()));
    if (hooks_.flushPending) hooks_.flushPending();
}

PendingUploads::Batch ActivityUploadQueue::takeBatch(const std::string& userId)
{
    Batch batch;
    if (!loaded_) return batch; // the stored rows come first; they are flushed once read
    batch.rows = ActivityQueue::batch(state_.rows, userId);
    for (const auto& row : batch.rows) batch.attempted.insert(row.ext_id);
    return batch;
}

void ActivityUploadQueue::settle(const std::string& userId, const std::set<std::string>& attempted, const std::set<std::string>& sent,
                                 bool reachedBackend)
{
    if (!loaded_) return; // nothing was taken yet
    // Rows queued while the upload ran stay untouched.
    auto settled = ActivityQueue::settleChange(state_, attempted, sent);
    std::int64_t overflow = 0;
    if (reachedBackend) {
        if (const auto it = state_.overflow.find(userId); it != state_.overflow.end()) {
            overflow = it->second;
            settled.change.reported = userId;
        }
    }
    const auto& c = settled.change;
    if (!c.remove.empty() || !c.attempts.empty() || c.reported) change(c);
    store_.setPendingCountCache(static_cast<std::int64_t>(state_.rows.size()));
    if ((overflow > 0 || settled.deadLettered > 0) && hooks_.reportQueueLoss) hooks_.reportQueueLoss(overflow, settled.deadLettered);
}
