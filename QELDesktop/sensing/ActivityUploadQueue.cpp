#include "sensing/ActivityUploadQueue.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "store/RecordFile.h"
#include "store/SessionStore.h"

namespace {

constexpr const char* kQueueFile = "pending.json";
constexpr const char* kAttemptsFile = "attempts.json";
constexpr const char* kOverflowFile = "pending-overflow.json"; // account -> rows dropped by the cap, not yet reported

} // namespace

std::vector<QueuedActivity> ActivityUploadQueue::read()
{
    if (inMemory_) {
        store_.setPendingCountCache(static_cast<std::int64_t>(inMemory_->size()));
        return *inMemory_;
    }
    const auto file = store_.dir() / kQueueFile;
    const auto text = AtomicFile::read(file);
    if (!text) {
        store_.setPendingCountCache(0);
        return {};
    }
    auto decoded = ActivityQueue::decode(*text);
    if (decoded.damaged && !text->empty()) {
        // Keep the file as it was for whoever can read more of it, and go on
        // with the rows that could be read.
        if (RecordFile::setAside(file, clock_.now())) {
            Log::line("sensing", "the activity queue could not be read whole; kept " + std::to_string(decoded.rows.size()) + " rows");
            AtomicFile::write(file, ActivityQueue::encode(decoded.rows));
        } else {
            Log::line("sensing", "the activity queue could not be read whole nor set aside; its rows stay in memory");
            inMemory_ = decoded.rows;
        }
    }
    store_.setPendingCountCache(static_cast<std::int64_t>(decoded.rows.size()));
    return std::move(decoded.rows);
}

void ActivityUploadQueue::write(const std::vector<QueuedActivity>& queue)
{
    if (inMemory_) {
        *inMemory_ = queue;
        store_.setPendingCountCache(static_cast<std::int64_t>(queue.size()));
        return;
    }
    AtomicFile::write(store_.dir() / kQueueFile, ActivityQueue::encode(queue)); // a failure leaves the old queue
    store_.setPendingCountCache(static_cast<std::int64_t>(queue.size()));
}

void ActivityUploadQueue::enqueue(const QueuedActivity& row)
{
    auto queue = read();
    const auto dropped = ActivityQueue::append(queue, row);
    write(queue);
    if (!dropped.empty()) {
        const auto file = store_.dir() / kOverflowFile;
        auto overflow = ActivityQueue::decodeAttempts(AtomicFile::read(file).value_or(""));
        for (const auto& lost : dropped)
            if (lost.userId) ++overflow[*lost.userId];
        AtomicFile::write(file, ActivityQueue::encodeAttempts(overflow));
    }
    if (hooks_.flushPending) hooks_.flushPending();
}

PendingUploads::Batch ActivityUploadQueue::takeBatch(const std::string& userId)
{
    Batch batch;
    batch.rows = ActivityQueue::batch(read(), userId);
    for (const auto& row : batch.rows) batch.attempted.insert(row.ext_id);
    return batch;
}

void ActivityUploadQueue::settle(const std::string& userId, const std::set<std::string>& attempted, const std::set<std::string>& sent,
                                 bool reachedBackend)
{
    // Read again: rows queued while the upload ran stay untouched.
    const auto queue = read();
    const auto attemptsFile = store_.dir() / kAttemptsFile;
    const std::string attemptsText = AtomicFile::read(attemptsFile).value_or("");
    const auto attempts = ActivityQueue::decodeAttempts(attemptsText);
    const auto outcome = ActivityQueue::settle(queue, attempts, attempted, sent);
    write(outcome.queue);
    // Counts that no longer read are kept beside the new ones, never overwritten unseen.
    const bool damaged = !attemptsText.empty() && !ActivityQueue::attemptsReadable(attemptsText);
    if (!damaged || RecordFile::setAside(attemptsFile, clock_.now())) {
        if (!AtomicFile::write(attemptsFile, ActivityQueue::encodeAttempts(outcome.attempts))) Log::line("sensing", "cannot write " + std::string(kAttemptsFile));
    }
    std::int64_t overflow = 0;
    if (reachedBackend) {
        const auto file = store_.dir() / kOverflowFile;
        auto counts = ActivityQueue::decodeAttempts(AtomicFile::read(file).value_or(""));
        if (auto it = counts.find(userId); it != counts.end()) {
            overflow = it->second;
            counts.erase(it);
            AtomicFile::write(file, ActivityQueue::encodeAttempts(counts));
        }
    }
    if ((overflow > 0 || outcome.deadLettered > 0) && hooks_.reportQueueLoss) hooks_.reportQueueLoss(overflow, outcome.deadLettered);
}
