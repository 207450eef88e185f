#pragma once

#include "Json.h"
#include "session/CommitmentStore.h"
#include "session/SessionStore.h"

#include <cstdint>
#include <string>
#include <vector>

class Database;

// A session's event log and what each event does to the session. Both roads
// of the client, the batch of `apply_events` and the row-by-row inserts into
// `session_events`, come here, so either leads to the same session state.
// Rows are keyed by id: a row sent again with the same content is skipped,
// one with the same id and other content is refused.
class SessionEventLog {
public:
    struct EventRow {
        std::string id;
        std::string sessionId;
        std::int64_t seq = 0;
        std::string device;
        std::int64_t atMs = 0;
        Json event;
    };

    // Thrown for a row whose id is taken by a different row.
    struct DuplicateEvent {
        std::string id;
    };

    // Whether the row's time and its event's own "at" (when it holds a
    // whole number) are instants a client may name; a row with either out of
    // range is refused before anything is stored or counted.
    static bool timesAreSane(const EventRow& row);

    SessionEventLog(Database& db, SessionStore& sessions, CommitmentStore& commitments) : db_(db), sessions_(sessions), commitments_(commitments) {}

    // Stores and applies `rows`, in order, to `session` (which the caller has
    // found among the user's own), within the caller's transaction. Answers
    // the session's state afterwards.
    std::string apply(SessionStore::Row& session, const std::vector<EventRow>& rows, std::int64_t nowMs);

private:
    // False when the same row is stored already.
    bool store(const std::string& userId, const EventRow& row, std::int64_t nowMs);
    void settleCommitment(const SessionStore::Row& session, const std::string& previousState, std::int64_t atMs, std::int64_t nowMs);

    Database& db_;
    SessionStore& sessions_;
    CommitmentStore& commitments_;
};
