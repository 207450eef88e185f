#pragma once

#include <cstdint>
#include <string>

class CommitmentStore;
class ProfileState;

// The turn of the user's day: commitments still waiting (draft, scheduled,
// ready) that were planned for an earlier day evaporate: they are archived
// with the time they evaporated, and a primary one becomes secondary.
// Progressed and in-progress ones stay, since they carry pick-up asks. Runs
// once per day key, on the first call that brings a new one.
class DaySweep {
public:
    DaySweep(CommitmentStore& commitments, ProfileState& profiles) : commitments_(commitments), profiles_(profiles) {}

    void runIfNewDay(const std::string& userId, const std::string& today, std::int64_t nowMs);

private:
    CommitmentStore& commitments_;
    ProfileState& profiles_;
};
