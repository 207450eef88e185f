#pragma once

#include "functions/BrainCall.h"

class Brain;
class DayPlan;
class ProfileState;

// `shape_turn`, answered by fixed rules: fewer than three words while
// questions remain get a question with answer options; otherwise "one_result"
// gets one proposal, and "free" a plan of two when the words join two
// clauses with " and ", else one. Questions remaining count down with the
// coach's turns in the transcript. With the account's AI switch off the
// same rules answer, marked as the fallback ("source": "fallback"). Stores
// nothing.
class ShapeTurns {
public:
    static constexpr std::size_t kAskBelowWords = 3;
    static constexpr std::int64_t kQuestions = 2;

    ShapeTurns(DayPlan& plan, ProfileState& profiles) : plan_(plan), profiles_(profiles) {}

    void registerWith(Brain& brain);
    BrainReply turn(const BrainCall& call);

private:
    DayPlan& plan_;
    ProfileState& profiles_;
};
