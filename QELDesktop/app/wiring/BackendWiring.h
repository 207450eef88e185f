#pragma once

#include <memory>

struct AppSeams;
class GatedCalls;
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

    // In dependency order: destruction runs in reverse.
    const std::unique_ptr<SerialQueue> latencyWriter;
    const std::shared_ptr<Latency> latency;
    const std::shared_ptr<SessionStore> store;
    const std::shared_ptr<SupabaseClient> supa;
    const std::shared_ptr<TokenGate> gate;
    const std::shared_ptr<GatedCalls> calls;
    const std::unique_ptr<Reachability> reachability;
};
