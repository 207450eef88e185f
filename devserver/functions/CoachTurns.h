#pragma once

#include "functions/BrainCall.h"

#include <string>
#include <vector>

class Brain;
class Database;
class DayDumpActions;
class DayPlan;
class ProfileState;
class SessionStore;

// The coach's `assistant_turn`, answered by fixed rules; there is no
// language model here, and every reply names the rule that answered. A
// leading command word becomes a declared intent (or a dropped one with
// its reason); commands joined by " then " each become one (at most
// kMaxCommands), and the verbs
// on a commitment name it by its place on today's plan ("aside 2",
// "length 1 45"); four words or more become one proposal; fewer, a question
// with answer options. Where the client shows a dump, three listed items or
// more are written into today's dump ("dumped") and "pick 2" ticks its
// second item (a "dumpEdit"). Each turn gets the user's next turn id, and the
// user's words and the reply are kept in `messages`, never in the log;
// `coach_results` keeps what the turn's acts came to.
class CoachTurns {
public:
    static constexpr std::size_t kProposalWords = 4;
    static constexpr std::size_t kTitleLength = 70;
    static constexpr std::int64_t kMaxResults = 40;
    static constexpr std::size_t kTypeLength = 40;
    static constexpr std::size_t kErrorLength = 300;

    static constexpr std::size_t kDumpItems = 3; // listed items that make a dump
    // Commands one turn may carry; a turn with more carries out none.
    static constexpr std::size_t kMaxCommands = 8;
    // Say frames of a streamed reply: a longer say grows by several words a
    // frame, so the frames together stay a small multiple of the say.
    static constexpr std::size_t kMaxSayFrames = 32;

    CoachTurns(Database& db, ProfileState& profiles, SessionStore& sessions, DayPlan& plan, DayDumpActions& dumps)
        : db_(db), profiles_(profiles), sessions_(sessions), plan_(plan), dumps_(dumps) {}

    void registerWith(Brain& brain);
    // A complete proposal made from the user's words.
    static Json proposalFrom(const std::string& text);
    // The frames a streamed reply sends before "done": one thinking line,
    // then the coach's words growing word by word (at most kMaxSayFrames).
    static std::vector<Json> framesFor(const std::string& say);

    BrainReply turn(const BrainCall& call);
    // Keeps the outcome of each act of a turn issued to the caller, the
    // first report of a type winning; another turn id stores nothing.
    BrainReply results(const BrainCall& call);

private:
    std::int64_t nextTurnId(const std::string& userId);
    bool issued(const std::string& userId, const std::string& turnId);
    // The dump shapes of a turn, when the words are one; the reply's say.
    std::optional<std::string> dumpTurn(const BrainCall& call, const std::string& text, Json& body);
    void keep(const std::string& userId, const std::string& role, const std::string& text, std::int64_t turnId, std::int64_t nowMs);

    Database& db_;
    ProfileState& profiles_;
    SessionStore& sessions_;
    DayPlan& plan_;
    DayDumpActions& dumps_;
};
