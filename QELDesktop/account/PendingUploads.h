#pragma once

#include "store/ActivityEvent.h"

#include <set>
#include <string>
#include <vector>

// The activity upload queue as the upload flush sees it. Every queued row
// belongs to the account it was sensed under, and only that account's
// uploads ever take it. Main thread.
class PendingUploads {
public:
    struct Batch {
        std::vector<ActivityEvent> rows; // oldest first, at most 200
        std::set<std::string> attempted; // their ext_id values
    };

    virtual ~PendingUploads() = default;

    // The oldest rows of this account.
    virtual Batch takeBatch(const std::string& userId) = 0;

    // After an upload of this account's rows: `sent` leave the queue;
    // `attempted` rows not sent count one more failed attempt and leave at
    // the fifth (reported as lost); every other row stays as it was, rows
    // queued during the upload included. `reachedBackend` tells that the
    // backend answered at all.
    virtual void settle(const std::string& userId, const std::set<std::string>& attempted, const std::set<std::string>& sent, bool reachedBackend) = 0;
};
