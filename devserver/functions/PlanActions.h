#pragma once

#include "functions/BrainCall.h"
#include "session/CommitmentStore.h"

#include <optional>
#include <string>
#include <vector>

class Brain;
class DayPlan;
class SessionStore;

// The `brain` actions that change today's plan from the main window and the
// coach: repeat_commitment (bring a commitment back onto today),
// reorder_commitment (move it within today's plan) and
// reschedule_commitment (give it a planned time, or clear it).
class PlanActions {
public:
    PlanActions(CommitmentStore& commitments, SessionStore& sessions, DayPlan& plan) : commitments_(commitments), sessions_(sessions), plan_(plan) {}

    void registerWith(Brain& brain);

    BrainReply repeat(const BrainCall& call);
    BrainReply reorder(const BrainCall& call);
    BrainReply reschedule(const BrainCall& call);

    // "H:MM" or "HH:MM" as "HH:MM"; nothing for any other text.
    static std::optional<std::string> normalizedTime(const std::string& text);

private:
    // Today's plan holding the user's commitment `id`, brought onto today
    // (last) when it was not on it; 404 for a commitment not the user's,
    // 409 cap_reached when today is full.
    std::vector<CommitmentStore::Row> planWith(const BrainCall& call, const std::string& id);

    CommitmentStore& commitments_;
    SessionStore& sessions_;
    DayPlan& plan_;
};
