// SessionReader's optimistic state and the re-reads after an edit.

#include "session/SessionReader.h"

#include <algorithm>

namespace {

// True when any pause has no resume time, meaning it is still open.
bool hasOpenPause(const SessionView::Active& active)
{
    return std::any_of(active.pauses.begin(), active.pauses.end(), [](const auto& pause) { return !pause.resumedAt; });
}

} // namespace

void SessionReader::refreshSoon()
{
    // Finished timers are dropped, so the list does not grow with every edit. Pending ones stay,
    // so an earlier edit's re-reads still run.
    std::erase_if(rereads_, [](const TimerHandle& timer) { return !timer.pending(); });
    for (const Seconds delay : kEditRereads) {
        // The timers are members: destroying the reader cancels them.
        rereads_.push_back(queue_.after(delay, [this] { refresh(); }));
    }
}

void SessionReader::applyOptimistic(const std::string& sessionId, const std::string& state)
{
    if (!view_.active || view_.active->sessionId != sessionId) return;
    // Saved only on the first local change to this session. Later changes keep it, so revert
    // returns to the state before the first of them.
    if (!preOptimistic_ || preOptimistic_->sessionId != sessionId) preOptimistic_ = view_.active;

    const WallTime now = clock_.now();
    SessionView::Active changed = *view_.active;
    // For "active" a missing start time becomes now and the newest open pause closes now. For
    // "paused" a pause opens unless one is open already. Other states change only the state word.
    if (state == "active" && !changed.actualStart) changed.actualStart = now;
    if (state == "paused" && !hasOpenPause(changed)) changed.pauses.push_back({now, std::nullopt, std::nullopt});
    if (state == "active") {
        const auto last = std::find_if(changed.pauses.rbegin(), changed.pauses.rend(), [](const auto& pause) { return !pause.resumedAt; });
        if (last != changed.pauses.rend()) last->resumedAt = now;
    }
    changed.state = state;

    view_.active = changed;
    // Kept so applyPendingOverlay can lay this state over later reads.
    pendingActive_ = std::move(changed);
    if (onUpdate) onUpdate();
}

void SessionReader::revertOptimistic(const std::string& sessionId)
{
    const bool held = preOptimistic_ && preOptimistic_->sessionId == sessionId;
    // The saved session is restored only if it is still the live one, but the optimistic state is
    // forgotten either way.
    if (held && view_.active && view_.active->sessionId == sessionId) view_.active = preOptimistic_;
    pendingActive_.reset();
    preOptimistic_.reset();
    if (held && onUpdate) onUpdate();
}

void SessionReader::applyPendingOverlay(SessionView& view)
{
    if (!pendingActive_) return;
    if (!view.active || view.active->sessionId != pendingActive_->sessionId || view.active->state == pendingActive_->state) {
        // The session is gone, replaced, or the server has caught up.
        pendingActive_.reset();
        preOptimistic_.reset();
        return;
    }
    // State and pauses come wholly from the local change; the start time is taken from it only
    // when the read has none.
    view.active->state = pendingActive_->state;
    view.active->pauses = pendingActive_->pauses;
    if (!view.active->actualStart) view.active->actualStart = pendingActive_->actualStart;
}

void SessionReader::seedUpcoming(const std::vector<SessionView::Upcoming>& upcoming)
{
    // Seeding happens only with no live session and non-empty input, and commitments already
    // listed, matched by id, are skipped.
    if (view_.active || upcoming.empty()) return;
    std::vector<SessionView::Upcoming> fresh;
    for (const auto& entry : upcoming) {
        const bool listed = std::any_of(view_.upcoming.begin(), view_.upcoming.end(), [&](const auto& u) { return u.commitmentId == entry.commitmentId; });
        if (!listed) fresh.push_back(entry);
    }
    if (fresh.empty()) return;
    auto list = view_.upcoming;
    list.insert(list.end(), fresh.begin(), fresh.end());
    // Listed entries come first, so surplus new ones are cut: with 2 listed and 3 fresh, only the
    // first fresh one is kept.
    if (list.size() > kUpcomingLimit) list.resize(kUpcomingLimit);
    view_.upcoming = std::move(list);
    if (onUpdate) onUpdate();
}
