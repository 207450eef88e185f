#pragma once

#include "backend/TokenProvider.h"
#include "platform/Clock.h"

#include <functional>
#include <memory>
#include <optional>

struct AppSeams;
class GatedCalls;
class MainQueue;
class Latency;
class Reachability;
class SerialQueue;
class SessionStore;
class SupabaseClient;
class TokenGate;

// The first wiring unit: the timing log, the store and the backend client,
// with the token gate, the gated calls and reachability over them. Made
// from the seams alone; nothing starts, no record is read. Main thread.
// The timing log's writer drains at destruction, after every service of
// the later units that records into it is gone.
class BackendWiring {
public:
    explicit BackendWiring(AppSeams& seams);
    ~BackendWiring();
    BackendWiring(const BackendWiring&) = delete;
    BackendWiring& operator=(const BackendWiring&) = delete;

    bool signedIn() const;
    // The signed-in user's token for the readers and the realtime channel;
    // once the gate is gone it answers nothing, on the main queue.
    TokenProvider tokenProvider() const;
    // A fresh access token from the gate for a request, or nothing.
    TokenProvider freshToken() const;
    // One "stream" sample per streamed reply, with its first byte.
    std::function<void(MonoTime startedAt, bool ok, std::optional<MonoTime> firstByteAt)> streamLatency() const;

    // In dependency order: destruction runs in reverse.
    const std::unique_ptr<SerialQueue> latencyWriter;
    const std::shared_ptr<Latency> latency;
    const std::shared_ptr<SessionStore> store;
    const std::shared_ptr<SupabaseClient> supa;
    const std::shared_ptr<TokenGate> gate;
    const std::shared_ptr<GatedCalls> calls;
    const std::unique_ptr<Reachability> reachability;

private:
    MainQueue& queue_;
};
