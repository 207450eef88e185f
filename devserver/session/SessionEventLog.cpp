/*
 * Stores session events once each and feeds every newly stored one through SessionStateMachine,
 * then settles the linked commitment when a session reaches a finished state. apply() walks the
 * rows in order. store() either inserts a row, reports an identical earlier copy, or throws
 * DuplicateEvent, and only newly stored rows reach the state machine. The session is saved once,
 * at the end, if any event changed it.
 */
#include "session/SessionEventLog.h"

#include "JsonRead.h"
#include "WireTime.h"
#include "db/Database.h"
#include "session/SessionStateMachine.h"
#include "session/SessionStates.h"

bool SessionEventLog::timesAreSane(const EventRow& row)
{
    const auto own = JsonRead::integer(row.event, "at");
    // The event's own at is checked only when it reads as a whole number.
    return WireTime::isSane(row.atMs) && (!own || WireTime::isSane(*own));
}

bool SessionEventLog::store(const std::string& userId, const EventRow& row, std::int64_t nowMs)
{
    const std::string eventText = row.event.dump();
    {
        // Ids are the user's own: another user's row with the same id is no concern here.
        auto existing = db_.prepare("SELECT session_id, seq, device, event, at FROM session_events WHERE user_id = ? AND id = ?");
        existing.bind(1, userId).bind(2, row.id);
        if (existing.step()) {
            // Compares every stored field except created_at. The event is compared as parsed JSON,
            // so differences in key order or spacing still count as the same row.
            const bool same = existing.text(0) == row.sessionId && existing.integer(1) == row.seq
                && existing.text(2) == row.device && Json::parse(existing.text(3), nullptr, false) == row.event && existing.integer(4) == row.atMs;
            if (!same) throw DuplicateEvent{row.id};
            return false;
        }
    }
    db_.prepare("INSERT INTO session_events (id, user_id, session_id, seq, device, event, at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll({row.id, userId, row.sessionId, row.seq, row.device, eventText, row.atMs, nowMs})
        .run();
    return true;
}

void SessionEventLog::settleCommitment(const SessionStore::Row& session, const std::string& previousState, std::int64_t atMs, std::int64_t nowMs)
{
    // Acts only on a move into a finished state of a session tied to a commitment. A session that
    // was already finished before this event leaves its commitment alone.
    if (session.state == previousState || !SessionStates::isFinished(session.state) || !session.commitmentId) return;
    auto commitment = commitments_.find(session.userId, *session.commitmentId);
    if (!commitment) return; // finished sessions outlive their commitment
    if (session.state == "completed") {
        commitment->setStatus("completed");
        commitment->data["completedAt"] = atMs;
        if (commitment->data.value("priority", Json()) == "primary") commitment->setPriority("secondary");
    } else {
        commitment->setStatus(session.state); // "progressed" or "abandoned"
    }
    commitments_.save(*commitment, nowMs);
}

std::string SessionEventLog::apply(SessionStore::Row& session, const std::vector<EventRow>& rows, std::int64_t nowMs)
{
    bool changed = false;
    for (const auto& row : rows) {
        if (!store(session.userId, row, nowMs)) continue; // already applied when it was first stored
        const std::string before = session.state;
        SessionStateMachine::Session machine{session.state, session.data};
        // The event's own time is what the client's stuck count reads.
        const std::int64_t at = JsonRead::integer(row.event, "at").value_or(row.atMs);
        // An event the machine rejects stays stored but leaves the session as it was.
        if (!SessionStateMachine::apply(machine, row.event, at)) continue;
        session.state = machine.state;
        session.data = std::move(machine.data);
        changed = true;
        // Settles after each event against the state just before it, so only the event that causes
        // the finish settles the commitment.
        settleCommitment(session, before, at, nowMs);
    }
    // One save for the whole batch, and none when nothing changed.
    if (changed) sessions_.save(session, nowMs);
    return session.state;
}
