#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class SupabaseClient;
class TokenGate;
class UserDefaults;

// Keeps this desktop's row of the device presence table fresh while the
// account's tracking runs: a beat at once and then every 30 s, carrying the
// label of an enforced block session and, when the user touched keyboard or
// mouse in the last two minutes, the beat's time as `active_at`. A server
// that refuses `active_at` (an HTTP 4xx, while it takes the same row
// without it) is not offered it again for an hour; a network failure is no
// refusal.
//
// Main thread. The tick is a member timer; stop() or destruction cancels
// it. Owned through a shared_ptr; backend completions hold it weakly.
class PresenceBeat : public std::enable_shared_from_this<PresenceBeat> {
public:
    static constexpr Seconds kTick{30.0};
    static constexpr Seconds kRecentInput{120.0};
    static constexpr Seconds kRefusalBackOff{3600.0};

    struct Hooks {
        // The drift monitor's label of an enforced block session.
        std::function<std::optional<std::string>()> activeBlockLabel;
        // Seconds since any keyboard or mouse input; infinity when unknown.
        std::function<double()> secondsSinceAnyInput;
        // Whether a phone was ever seen in the presence list.
        std::function<bool()> phoneEverSeen;
        // Reloads the presence list into the panel.
        std::function<void()> reloadPresence;
        // The accessibility health check that follows each tick's beat.
        std::function<void()> checkAXHealth;
    };

    PresenceBeat(TokenGate& gate, SupabaseClient& supa, const UserDefaults& defaults, MainQueue& queue, const Clock& clock);

    Hooks hooks;

    // Beats once, reloads the presence list while no phone was seen, and
    // (re)arms the 30 s tick.
    void start();
    void stop();
    bool running() const { return timer_.pending(); }

    void beatPresence();
    // The activity time to send with a beat at `now`, or nothing.
    std::optional<WallTime> presenceActiveAt(WallTime now) const;
    std::optional<WallTime> presenceActiveRefusedAt() const { return presenceActiveRefusedAt_; }

private:
    void tick();

    TokenGate& gate_;
    SupabaseClient& supa_;
    const UserDefaults& defaults_;
    MainQueue& queue_;
    const Clock& clock_;
    // Set only here, never cleared, never stored: it outlives sign-outs.
    std::optional<WallTime> presenceActiveRefusedAt_;
    TimerHandle timer_; // a member: dies with the beat, so it may capture `this`
};
