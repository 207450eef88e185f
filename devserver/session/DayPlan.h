#pragma once

#include "Json.h"
#include "session/CommitmentStore.h"

#include <cstdint>
#include <string>
#include <vector>

// Today's plan: the user's open commitments planned for today, in their
// plan order (rows without one last), then by creation. At most three
// results are protected on one day; `slotsLeft` is what remains.
class DayPlan {
public:
    static constexpr size_t kCap = 3;

    explicit DayPlan(CommitmentStore& commitments) : commitments_(commitments) {}

    std::vector<CommitmentStore::Row> rows(const std::string& userId, const std::string& today);
    static Json ids(const std::vector<CommitmentStore::Row>& rows);
    static size_t slotsLeft(size_t planned) { return planned >= kCap ? 0 : kCap - planned; }
    // draft, scheduled, ready, in_progress, progressed
    static bool isOpenStatus(const std::string& status);

    // Puts each row's index into its document as `planOrder` and saves the
    // rows whose order changed.
    void renumber(std::vector<CommitmentStore::Row>& rows, std::int64_t nowMs);

private:
    CommitmentStore& commitments_;
};
