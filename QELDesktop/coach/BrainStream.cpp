#include "coach/BrainStream.h"

BrainStream::BrainStream(HttpStream& http, MainQueue& queue, const Clock& clock, LatencySample latency, Handler onEvent)
    : http_(http)
    , queue_(queue)
    , clock_(clock)
    , latency_(std::move(latency))
    , onEvent_(std::move(onEvent))
{
}

void BrainStream::start(HttpRequest request)
{
    startedAt_ = clock_.uptime();
    firstByteAt_.reset();
    // Our own timers keep the limits; the transport's is only a backstop.
    request.timeout = kTotalTimeout;
    // The callbacks and timers are members' and die with the reader, so they
    // may capture `this`.
    HttpStreamCallbacks callbacks;
    callbacks.onResponse = [this](int status, const HttpHeaders&) { received(status); };
    callbacks.onData = [this](const std::string& chunk) { data(chunk); };
    callbacks.onComplete = [this](Result<Done, TransportError> result) {
        completed(result.ok(), result.ok() ? std::string() : result.error().message);
    };
    total_ = queue_.after(kTotalTimeout, [this] { completed(false, "timed out"); });
    armIdle();
    task_ = http_.start(std::move(request), std::move(callbacks));
}

void BrainStream::cancel()
{
    if (!task_) return; // not started, or over
    completed(false, "cancelled");
}

void BrainStream::armIdle()
{
    idle_ = queue_.after(kIdleTimeout, [this] { completed(false, "timed out"); });
}

void BrainStream::received(int status)
{
    if (status == 200) return;
    // No body of a refused answer is read.
    const auto reason = "http_" + std::to_string(status);
    if (!finished_) {
        finished_ = true;
        deliver({BrainStreamEvent::Kind::unavailable, reason, {}});
    }
    completed(false, reason);
}

void BrainStream::data(const std::string& chunk)
{
    if (!firstByteAt_) firstByteAt_ = clock_.uptime();
    armIdle();
    if (finished_) return; // a turn completes once: later bytes are not kept
    for (auto& event : frames_.append(chunk)) {
        if (finished_) break; // a turn completes once
        finished_ = event.kind == BrainStreamEvent::Kind::done || event.kind == BrainStreamEvent::Kind::unavailable;
        deliver(std::move(event));
    }
}

// The task ended: with an error (`ok` false; also a time-out, a refused
// status or the owner's cancel) or cleanly.
void BrainStream::completed(bool ok, const std::string& reason)
{
    if (!task_) return; // already over
    if (!finished_) {
        finished_ = true;
        deliver({BrainStreamEvent::Kind::unavailable, ok ? std::string("no_done_frame") : reason, {}});
    }
    idle_.cancel();
    total_.cancel();
    if (startedAt_ && latency_) latency_(*startedAt_, ok, firstByteAt_);
    startedAt_.reset();
    // The transports tolerate their task ending inside its own callback.
    task_.reset();
}

void BrainStream::deliver(BrainStreamEvent event)
{
    queue_.post([handler = onEvent_, event = std::move(event)] {
        if (handler) handler(event);
    });
}
