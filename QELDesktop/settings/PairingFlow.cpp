/*
 * Drives pairing through State. generate asks for a code and stores it with its expiry. The tick
 * refreshes now and polls whether the link was redeemed. consumed marks the pairing and reloads
 * the device list twice, and loadPresence replaces that list. Every backend answer passes through
 * the lifetime token, and each answer that changes the state calls changed.
 */
#include "settings/PairingFlow.h"

#include <chrono>

int PairingFlow::State::secondsLeft() const
{
    // The count is negative once expired and clamped to 0; 4.9 seconds left truncates to 4.
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(expiresAt - now).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::optional<std::string> PairingFlow::State::liveCode() const
{
    // The code shows only while unpaired and at least one whole second remains, so with 0.5
    // seconds left it is already hidden.
    if (!code || paired || secondsLeft() <= 0) return std::nullopt;
    return code;
}

PairingFlow::PairingFlow(const Clock& clock, MainQueue& queue, SettingsActions actions, Hooks hooks)
    : clock_(clock)
    , queue_(queue)
    , actions_(std::move(actions))
    , hooks_(std::move(hooks))
{
    // now starts at the clock, so secondsLeft compares against a real time before the first tick.
    state_.now = clock_.now();
}

void PairingFlow::start()
{
    loadPresence();
    hooks_.refreshPresence();
    // The timer is ours: destroying this object cancels it.
    tick_ = queue_.every(kTick, [this] { tick(); });
}

void PairingFlow::stop()
{
    tick_ = {};
    reload_ = {};
}

void PairingFlow::generate()
{
    state_.busy = true;
    state_.failed = false;
    state_.signedOut = false;
    state_.paired = false;
    hooks_.changed();
    actions_.makePairingCode(lifetime_.guard([this](std::optional<SupabaseClient::PairingCode> issued, bool unauthorized) {
        state_.busy = false;
        if (!issued) {
            (unauthorized ? state_.signedOut : state_.failed) = true;
            hooks_.changed();
            return;
        }
        state_.code = issued->code;
        state_.linkId = issued->id;
        // expiresAt arrives as milliseconds since the epoch and is truncated to whole milliseconds
        // before it becomes a wall time.
        const auto millis = std::chrono::milliseconds(static_cast<long long>(issued->expiresAt));
        state_.expiresAt = WallTime(std::chrono::duration_cast<WallTime::duration>(millis));
        state_.now = clock_.now();
        hooks_.changed();
    }));
}

void PairingFlow::tick()
{
    state_.now = clock_.now();
    hooks_.changed();
    // Polling stops once the link is gone, the phone has paired or the code has run out, but the
    // countdown still repaints.
    if (!state_.linkId || state_.paired || state_.secondsLeft() == 0) return;
    const auto wholeSeconds = std::chrono::floor<std::chrono::seconds>(state_.now.time_since_epoch()).count();
    // With a one-second tick this asks on about every third tick: a tick at wall second 12 polls,
    // and ticks at 13 and 14 do not.
    if (wholeSeconds % 3 != 0) return;
    actions_.pairingConsumed(*state_.linkId, lifetime_.guard([this](bool redeemed) { consumed(redeemed); }));
}

void PairingFlow::consumed(bool redeemed)
{
    // A second answer for the same code, or one after a new pairing, finds
    // the link already cleared.
    if (!redeemed || state_.paired || !state_.linkId) return;
    state_.paired = true;
    state_.linkId.reset();
    hooks_.changed();
    hooks_.paired();
    hooks_.refreshPresence();
    loadPresence();
    // The timer is ours: destroying this object cancels it.
    reload_ = queue_.after(kSecondPresenceReload, [this] { loadPresence(); });
}

void PairingFlow::loadPresence()
{
    actions_.loadPresence(lifetime_.guard([this](std::vector<SupabaseClient::PresenceRow> rows) {
        state_.presence = std::move(rows);
        hooks_.changed();
    }));
}
