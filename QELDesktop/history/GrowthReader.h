#pragma once

#include "backend/TokenProvider.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"
#include "records/Growth.h"
#include "records/ZoneDay.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class SupabaseClient;

// Reads the signed-in user's growth: their sessions, their commitments'
// statuses and the server's growth floor, joined into one `Growth` for
// `onUpdate`; the ambient-background flag goes to `onAmbient` on its own.
// Once at start, then every 300 s.
//
// A cycle in which any of the three reads failed publishes nothing, so the
// last record stands; a cycle publishes only while `userIdProvider` still
// names the user it started for. No user, or no token: no request.
//
// Main thread; the backend client's completions arrive there. The timer is
// a member (stop() or destruction cancels it); completions hold the reader
// weakly. Owned through a shared_ptr.
class GrowthReader : public std::enable_shared_from_this<GrowthReader> {
public:
    static constexpr Seconds kInterval{300.0};

    GrowthReader(SupabaseClient& supa, MainQueue& queue, const Clock& clock, std::function<ZoneDay::Zone()> zone);

    TokenProvider tokenProvider;
    std::function<std::optional<std::string>()> userIdProvider;
    std::function<void(const Growth&)> onUpdate;
    std::function<void(bool)> onAmbient;

    // Reads now and (re)arms the 300 s cycle from this moment.
    void start();
    void stop();
    bool running() const { return timer_.pending(); }
    // One read cycle; results arrive later through the hooks.
    void refresh();

private:
    struct Cycle;
    void finish(const std::shared_ptr<Cycle>& cycle);

    SupabaseClient& supa_;
    MainQueue& queue_;
    const Clock& clock_;
    std::function<ZoneDay::Zone()> zone_;
    TimerHandle timer_; // a member: dies with the reader, so it may capture `this`
};
