#pragma once

#include "platform/Clock.h"
#include "sensing/ActivityQueue.h"

#include <cstddef>
#include <filesystem>

// The activity upload queue's file, pending.jsonl in the store's folder: one
// line per change, appended and flushed to disk, so queueing a row costs the
// same whatever the queue holds. The file is rewritten whole (atomically)
// from the journal's own copy of the queue when it is opened, every
// kCompactEvery changes, and after an append failed.
//
// Opening carries the queue files of earlier versions (pending.json,
// attempts.json, pending-overflow.json) over into the journal and removes
// them. A file that cannot be read whole is set aside before it is replaced,
// keeping every row that could be read; when it cannot be set aside it is
// left as it is and nothing more is written until the program quits.
//
// Not thread-safe: it lives on one serial queue, whose work items hold it.
class ActivityJournal {
public:
    static constexpr const char* kFileName = "pending.jsonl";
    static constexpr std::size_t kCompactEvery = 2000;

    // An empty folder keeps nothing on disk.
    explicit ActivityJournal(std::filesystem::path folder, std::size_t compactEvery = kCompactEvery);

    // Reads the queue; `now` names a file set aside.
    ActivityQueue::State open(WallTime now);
    void record(const ActivityQueue::Change& change);

private:
    ActivityQueue::State carryOver(WallTime now);
    void removeCarriedOver();
    void compact();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::size_t compactEvery_;
    ActivityQueue::State mirror_;
    std::size_t sinceCompaction_ = 0;
    bool dirty_ = false;      // the file does not hold the mirror: the next change rewrites it
    bool memoryOnly_ = false; // a damaged file could not be set aside: it is not written over
};
