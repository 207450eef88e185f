#pragma once

#include "functions/BrainCall.h"

class Brain;
class Database;
class DayPlan;
class ProfileState;
class SessionStore;

// The coach's `assistant_turn`, answered by fixed rules; there is no
// language model here, and every reply names the rule that answered. A
// leading command word becomes a declared intent (or a dropped one with
// its reason); commands joined by " then " each become one, and the verbs
// on a commitment name it by its place on today's plan ("aside 2",
// "length 1 45"); four words or more become one proposal; fewer, a question
// with answer options. Each turn gets the user's next turn id, and the
// user's words and the reply are kept in `messages`, never in the log;
// `coach_results` keeps what the turn's acts came to.
class CoachTurns {
public:
    static constexpr std::size_t kProposalWords = 4;
    static constexpr std::size_t kTitleLength = 70;
    static constexpr std::int64_t kMaxResults = 40;
    static constexpr std::size_t kTypeLength = 40;
    static constexpr std::size_t kErrorLength = 300;

    CoachTurns(Database& db, ProfileState& profiles, SessionStore& sessions, DayPlan& plan)
        : db_(db), profiles_(profiles), sessions_(sessions), plan_(plan) {}

    void registerWith(Brain& brain);
    BrainReply turn(const BrainCall& call);
    // Keeps the outcome of each act of a turn issued to the caller, the
    // first report of a type winning; another turn id stores nothing.
    BrainReply results(const BrainCall& call);

private:
    std::int64_t nextTurnId(const std::string& userId);
    bool issued(const std::string& userId, const std::string& turnId);
    void keep(const std::string& userId, const std::string& role, const std::string& text, std::int64_t turnId, std::int64_t nowMs);

    Database& db_;
    ProfileState& profiles_;
    SessionStore& sessions_;
    DayPlan& plan_;
};
