#pragma once

#include "backend/SupabaseClient.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"
#include "platform/WeakGuard.h"
#include "settings/SettingsActions.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Pairs a phone with the account by a short-lived code: asks for a code,
// counts it down on a one-second tick, asks on every wall second divisible
// by 3 whether the phone redeemed it (only while the code is live and has
// a link id), and keeps the account's device list. The code itself is
// never logged. Main thread; the actions complete there. The tick and the
// second presence reload are timers this object owns, so destroying it
// (or `stop`) cancels them, and late answers do nothing once it is gone.
class PairingFlow {
public:
    struct State {
        std::optional<std::string> code;
        std::optional<std::string> linkId; // cleared once the phone redeemed the code
        WallTime expiresAt{};
        WallTime now{};
        bool busy = false;
        bool paired = false;
        bool failed = false;
        bool signedOut = false; // the backend refused this Mac's sign-in
        std::vector<SupabaseClient::PresenceRow> presence;

        // Whole seconds left, truncated, never below 0.
        int secondsLeft() const;
        // The code while it can still be typed.
        std::optional<std::string> liveCode() const;
    };

    struct Hooks {
        // After every change of the state.
        std::function<void()> changed = [] {};
        // Refreshes the model's phone presence: on start and after a pairing.
        std::function<void()> refreshPresence = [] {};
        // The phone redeemed the code: the cue and the model's phone flag.
        std::function<void()> paired = [] {};
    };

    static constexpr Seconds kTick{1.0};
    static constexpr Seconds kSecondPresenceReload{4.0};

    PairingFlow(const Clock& clock, MainQueue& queue, SettingsActions actions, Hooks hooks);
    PairingFlow(const PairingFlow&) = delete;
    PairingFlow& operator=(const PairingFlow&) = delete;

    const State& state() const { return state_; }

    // The pane came on screen: the device list, the model's presence and
    // the tick. `stop` ends the tick and the pending reload.
    void start();
    void stop();
    // Asks for a new code; the old one stays shown, counting and tested,
    // until the new one arrives.
    void generate();

private:
    void tick();
    void loadPresence();
    void consumed(bool redeemed);

    const Clock& clock_;
    MainQueue& queue_;
    SettingsActions actions_;
    Hooks hooks_;
    State state_;
    TimerHandle tick_;
    TimerHandle reload_;
    LifetimeToken lifetime_; // last
};
