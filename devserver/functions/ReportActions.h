#pragma once

#include "functions/BrainCall.h"

class Brain;
class Database;
class SessionStore;

// What the main window's reports read, counted in the user's days:
// - get_weekly: the last seven days (today and the six before): finished
//   sessions, those that moved the work (completed or progressed),
//   commitments made and kept, the outcome most sessions served, and a
//   sentence ("" without a session, which shows no report);
// - get_monthly: the calendar month so far, emittable only once a
//   commitment was completed in it, with the titles completed (newest
//   first, at most ten);
// - get_calibration: the lines the program learns from, each only once
//   there is enough to say it: the usual first-open time (from `mac_opened`
//   events on five days or more), how sessions end (three finished or
//   more) and how shaping ends (three records or more).
// Reads only; the caller's own rows only.
class ReportActions {
public:
    static constexpr int kRhythmDays = 5;
    static constexpr int kCloseoutSessions = 3;
    static constexpr int kShapingRecords = 3;
    static constexpr int kMonthTitles = 10;

    ReportActions(Database& db, SessionStore& sessions) : db_(db), sessions_(sessions) {}

    void registerWith(Brain& brain);

    BrainReply weekly(const BrainCall& call);
    BrainReply monthly(const BrainCall& call);
    BrainReply calibration(const BrainCall& call);

private:
    Database& db_;
    SessionStore& sessions_;
};
