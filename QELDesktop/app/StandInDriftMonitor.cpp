/*
 * Derives the live session from the session reader's view and reports changes to it. A session
 * counts as live only while its state is one of the shield's enforcing states. noticeSession
 * compares the live session's id with the last one seen and calls onIntentChange only when the id
 * differs, whether a session starts, ends or is replaced.
 */
#include "app/StandInDriftMonitor.h"

#include "session/SessionReader.h"

std::optional<SessionView::Active> StandInDriftMonitor::liveSession() const
{
    const auto& active = reader_.view().active;
    if (!active || !SessionView::Shield::enforcingStates().contains(active->state)) return std::nullopt;
    return active;
}

std::optional<std::string> StandInDriftMonitor::liveSessionId() const
{
    if (auto live = liveSession()) return live->sessionId;
    return std::nullopt;
}

void StandInDriftMonitor::noticeSession()
{
    auto id = liveSessionId();
    // An id going from "a" to none, or from "a" to "b", fires the callback; "a" to "a" does not.
    if (id == lastSessionId_) return;
    lastSessionId_ = std::move(id);
    if (onIntentChange) onIntentChange();
}
