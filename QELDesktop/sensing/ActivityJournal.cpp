#include "sensing/ActivityJournal.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/RecordFile.h"

namespace {

// The files of earlier versions, carried over into the journal.
constexpr const char* kOldQueueFile = "pending.json";
constexpr const char* kOldAttemptsFile = "attempts.json";
constexpr const char* kOldOverflowFile = "pending-overflow.json";

} // namespace

ActivityJournal::ActivityJournal(std::filesystem::path folder, std::size_t compactEvery)
    : folder_(std::move(folder))
    , file_(folder_ / kFileName)
    , compactEvery_(compactEvery)
    , memoryOnly_(folder_.empty())
{
}

ActivityQueue::State ActivityJournal::open(WallTime now)
{
    if (memoryOnly_) return mirror_;
    const auto text = AtomicFile::read(file_);
    if (!text) {
        mirror_ = carryOver(now);
        return mirror_;
    }
    auto replayed = ActivityQueue::replay(*text);
    mirror_ = std::move(replayed.state);
    if (replayed.damaged) {
        // Keep the file as it was for whoever can read more of it, and go on
        // with the rows that could be read.
        if (!RecordFile::setAside(file_, now)) {
            Log::line("sensing", "the activity queue could not be read whole nor set aside; its rows stay in memory");
            memoryOnly_ = true;
            return mirror_;
        }
        Log::line("sensing", "the activity queue could not be read whole; kept " + std::to_string(mirror_.rows.size()) + " rows");
    }
    compact(); // a clean file that ends with a whole line
    removeCarriedOver(); // left by a carry-over that was interrupted
    return mirror_;
}

void ActivityJournal::record(const ActivityQueue::Change& change)
{
    ActivityQueue::apply(mirror_, change);
    if (memoryOnly_) return;
    if (dirty_ || ++sinceCompaction_ >= compactEvery_) return compact();
    if (!AtomicFile::append(file_, ActivityQueue::encodeLine(change) + '\n')) {
        Log::line("sensing", "cannot append to the activity queue; it is rewritten with the next change");
        dirty_ = true;
    }
}

ActivityQueue::State ActivityJournal::carryOver(WallTime now)
{
    ActivityQueue::State state;
    const auto queueFile = folder_ / kOldQueueFile;
    if (const auto text = AtomicFile::read(queueFile)) {
        auto decoded = ActivityQueue::decode(*text);
        state.rows = std::move(decoded.rows);
        if (decoded.damaged && !text->empty()) {
            if (!RecordFile::setAside(queueFile, now)) {
                Log::line("sensing", "the activity queue could not be read whole nor set aside; its rows stay in memory");
                memoryOnly_ = true;
            } else {
                Log::line("sensing", "the activity queue could not be read whole; kept " + std::to_string(state.rows.size()) + " rows");
            }
        }
    }
    const auto attemptsFile = folder_ / kOldAttemptsFile;
    if (const auto text = AtomicFile::read(attemptsFile)) {
        state.attempts = ActivityQueue::decodeAttempts(*text);
        // Counts that no longer read are kept, never removed unseen.
        if (!memoryOnly_ && !text->empty() && !ActivityQueue::attemptsReadable(*text)) RecordFile::setAside(attemptsFile, now);
    }
    for (const auto& [user, n] : ActivityQueue::decodeAttempts(AtomicFile::read(folder_ / kOldOverflowFile).value_or(""))) state.overflow[user] = n;
    ActivityQueue::pruneAttempts(state);
    if (memoryOnly_) return state;
    mirror_ = state;
    compact();
    if (!dirty_) removeCarriedOver(); // only once the journal holds what they held
    return state;
}

void ActivityJournal::removeCarriedOver()
{
    // A file that does not read whole stays for whoever can read more of it.
    const auto queueText = AtomicFile::read(folder_ / kOldQueueFile);
    if (queueText && !ActivityQueue::decode(*queueText).damaged) RecordFile::remove(folder_ / kOldQueueFile);
    const auto attemptsText = AtomicFile::read(folder_ / kOldAttemptsFile);
    if (attemptsText && ActivityQueue::attemptsReadable(*attemptsText)) RecordFile::remove(folder_ / kOldAttemptsFile);
    RecordFile::remove(folder_ / kOldOverflowFile);
}

void ActivityJournal::compact()
{
    dirty_ = !AtomicFile::write(file_, ActivityQueue::snapshot(mirror_));
    if (dirty_) Log::line("sensing", "cannot write the activity queue; it is tried again with the next change");
    sinceCompaction_ = 0;
}
