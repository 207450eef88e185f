/*
 * Decides when a one-time hint opens and closes, and when it counts as seen. It opens when
 * eligible and in front, and closes only when it leaves the front. Once it has stayed open in
 * front for `claimAfterSeconds` of `clock_` uptime, `claim` runs once. The wait is scheduled on
 * `queue_` from the moment it came to the front. `openChanged` reports every change of the open
 * state.
 */
#include "kit/OnceHintState.h"

#include <utility>

OnceHintState::OnceHintState(const Clock& clock, MainQueue& queue, Hooks hooks)
    : clock_(clock)
    , queue_(queue)
    , hooks_(std::move(hooks))
{
}

void OnceHintState::appear(bool eligible, bool inFront)
{
    // Both values are set without comparing them to the old ones, so `update` always runs on
    // appearing.
    eligible_ = eligible;
    inFront_ = inFront;
    update();
}

void OnceHintState::setEligible(bool eligible)
{
    if (eligible == eligible_)
        return;
    eligible_ = eligible;
    update();
}

void OnceHintState::setInFront(bool inFront)
{
    if (inFront == inFront_)
        return;
    inFront_ = inFront;
    update();
}

void OnceHintState::setOpen(bool open)
{
    changeOpen(open);
}

void OnceHintState::disappear()
{
    changeOpen(false);
    // `changeOpen(false)` clears the front time only when the hint was open; this call also clears
    // it when the hint was already closed.
    changeInFrontSince(std::nullopt);
}

// Never reads `claimed_`, and never closes an open hint because it stopped
// being eligible: only leaving the front closes it.
void OnceHintState::update()
{
    if (open_ && !inFront_) {
        changeOpen(false);
        return;
    }
    if (!open_ && eligible_ && inFront_)
        changeOpen(true);
    if (open_ && inFront_ && !inFrontSince_)
        changeInFrontSince(clock_.uptime());
}

void OnceHintState::changeOpen(bool open)
{
    if (open == open_)
        return;
    open_ = open;
    if (!open)
        changeInFrontSince(std::nullopt);
    if (hooks_.openChanged)
        hooks_.openChanged(open);
}

// Each new value of the front time restarts the wait; emptying it cancels.
void OnceHintState::changeInFrontSince(std::optional<MonoTime> since)
{
    if (since == inFrontSince_)
        return;
    inFrontSince_ = since;
    // `wait_` is reset on every change, so at most one wait is held, and only for the latest front
    // time.
    wait_ = {};
    // Once claimed, no further wait is started.
    if (!since || claimed_)
        return;
    const MonoTime started = *since;
    wait_ = queue_.after(Seconds(claimAfterSeconds), [this, started] { finishWait(started); });
}

void OnceHintState::finishWait(MonoTime started)
{
    // A wait ending while the hint is closed does nothing.
    if (!open_)
        return;
    // The elapsed uptime is checked again from `started`, so a wait that ends early by `clock_`
    // does not claim.
    if (Seconds(clock_.uptime() - started).count() < claimAfterSeconds)
        return;
    // `claimed_` is set before the hook runs and is never cleared here, so `claim` runs at most
    // once.
    claimed_ = true;
    if (hooks_.claim)
        hooks_.claim();
}
