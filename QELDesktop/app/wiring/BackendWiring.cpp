/*
 * Builds the backend objects from the seams in dependency order: the timing log's writer and the
 * log, the session store, the client, the token gate, the gated calls and reachability. The
 * accessors hand out callbacks that hold the gate or the log weakly. A caller that outlives this
 * unit therefore gets empty answers or no effect, rather than reaching destroyed objects.
 */
#include "app/wiring/BackendWiring.h"

#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "app/AppSeams.h"
#include "backend/Reachability.h"
#include "backend/SupabaseClient.h"
#include "platform/LiveSerialQueue.h"
#include "platform/MainQueue.h"
#include "store/Latency.h"
#include "store/SessionStore.h"

// With no product folder, the log is given an empty path.
BackendWiring::BackendWiring(AppSeams& seams)
    : latencyWriter(std::make_unique<LiveSerialQueue>("com.halvek.qel.desktop.latency")),
      latency(std::make_shared<Latency>(*latencyWriter, seams.clock,
          seams.productFolder.empty() ? std::filesystem::path() : seams.productFolder / "latency.json")),
      store(std::make_shared<SessionStore>("auth-session", seams.storeFolder, seams.keychain, seams.clock)),
      supa(std::make_shared<SupabaseClient>(seams.backend, seams.http, seams.queue, seams.clock,
          [weak = std::weak_ptr<Latency>(latency)](const std::string& action, MonoTime startedAt, bool ok) {
              if (auto log = weak.lock()) log->record(action, startedAt, ok);
          })),
      gate(std::make_shared<TokenGate>(*supa, *store, seams.queue, seams.clock)),
      calls(std::make_shared<GatedCalls>(*gate, *supa, seams.queue, seams.clock)),
      reachability(std::make_unique<Reachability>(seams.paths, seams.queue,
          seams.backend.isLoopback() ? Reachability::Backend::loopback : Reachability::Backend::remote)),
      queue_(seams.queue)
{
}

bool BackendWiring::signedIn() const { return gate->session().has_value(); }

TokenProvider BackendWiring::tokenProvider() const
{
    // Once the gate is gone, the empty answer is posted to the queue rather than called inline, so
    // it arrives after this call returns.
    return [weak = std::weak_ptr<TokenGate>(gate), &queue = queue_](std::function<void(std::optional<std::string>)> answer) {
        auto strong = weak.lock();
        if (!strong) {
            // Nobody will ever hold a token again: say so, rather than
            // leaving the asker waiting for good.
            queue.post([answer = std::move(answer)] { answer(std::nullopt); });
            return;
        }
        strong->tokenProvider()(std::move(answer));
    };
}

TokenProvider BackendWiring::freshToken() const
{
    return [weak = std::weak_ptr<TokenGate>(gate)](std::function<void(std::optional<std::string>)> give) {
        auto strong = weak.lock();
        // Unlike tokenProvider, a missing gate answers inline here. A failed refresh also gives
        // nullopt.
        if (!strong) return give(std::nullopt);
        strong->ensureFreshToken([give = std::move(give)](TokenGate::TokenResult token) {
            give(token.ok() ? std::optional(token.value()) : std::nullopt);
        });
    };
}

std::function<void(MonoTime, bool, std::optional<MonoTime>)> BackendWiring::streamLatency() const
{
    return [weak = std::weak_ptr<Latency>(latency)](MonoTime startedAt, bool ok, std::optional<MonoTime> firstByteAt) {
        if (auto log = weak.lock()) log->record("stream", startedAt, ok, firstByteAt);
    };
}

BackendWiring::~BackendWiring() = default;
