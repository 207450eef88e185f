/*
 * Declares SessionActions, the handlers behind start_session, apply_events, extend_session and
 * session_read, built over references to the database and session, commitment, event, plan and
 * read-reply stores that the caller keeps alive.
 */
#pragma once

#include "functions/BrainCall.h"

class Brain;
class CommitmentStore;
class Database;
class DayPlan;
class SessionEventLog;
class SessionStore;

// The `brain` actions of a work session: start_session, apply_events,
// extend_session and the close-out read session_read.
class SessionReadReplies;

class SessionActions {
public:
    // The most one extend_session call may add; repeated calls can each add this much again.
    static constexpr int kMaxExtendMinutes = 120;
    // A judged candidate shorter than this many minutes gets no allow offer from session_read.
    static constexpr int kOfferMinimumMinutes = 5;

    SessionActions(Database& db, SessionStore& sessions, CommitmentStore& commitments, SessionEventLog& events, DayPlan& plan,
        SessionReadReplies& readReplies)
        : db_(db), sessions_(sessions), commitments_(commitments), events_(events), plan_(plan), readReplies_(readReplies)
    {
    }

    void registerWith(Brain& brain);

    BrainReply start(const BrainCall& call);
    BrainReply applyEvents(const BrainCall& call);
    BrainReply extend(const BrainCall& call);
    BrainReply read(const BrainCall& call);

private:
    Database& db_;
    SessionStore& sessions_;
    CommitmentStore& commitments_;
    SessionEventLog& events_;
    DayPlan& plan_;
    SessionReadReplies& readReplies_;
};
