#pragma once

#include "functions/BrainCall.h"

class Brain;
class CommitmentStore;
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
    CommitmentStore& commitments_;
    SessionStore& sessions_;
    DayPlan& plan_;
};
