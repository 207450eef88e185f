/*
 * Adapts BrainStream to the session's CoachStream: each stream event is translated into the
 * session's event kinds and passed to the caller's handler. opener returns a factory that builds
 * and starts one such stream per request, sharing the given http, queue and clock.
 */
#include "coach/BrainCoachStream.h"

namespace {

CoachStream::Event translated(const BrainStreamEvent& event)
{
    using Kind = CoachStream::Event::Kind;
    switch (event.kind) {
    case BrainStreamEvent::Kind::say: return {Kind::say, event.text};
    case BrainStreamEvent::Kind::done: return {Kind::done, event.text};
    case BrainStreamEvent::Kind::unavailable: return {Kind::unavailable, event.text};
    // Thinking, ask and options have no session counterpart and become other with only their text;
    // an options event's list is not passed on.
    case BrainStreamEvent::Kind::thinking:
    case BrainStreamEvent::Kind::ask:
    case BrainStreamEvent::Kind::options: break;
    }
    return {Kind::other, event.text};
}

} // namespace

BrainCoachStream::BrainCoachStream(HttpStream& http, MainQueue& queue, const Clock& clock, BrainStream::LatencySample latency, OnEvent onEvent)
    : stream_(http, queue, clock, std::move(latency), [onEvent = std::move(onEvent)](const BrainStreamEvent& event) {
        // With no handler, translated events are dropped.
        if (onEvent) onEvent(translated(event));
    })
{
}

CoachStream::Open BrainCoachStream::opener(HttpStream& http, MainQueue& queue, const Clock& clock, BrainStream::LatencySample latency)
{
    // The seams outlive the session's actions that hold this opener.
    return [&http, &queue, &clock, latency = std::move(latency)](HttpRequest request, OnEvent onEvent) -> std::unique_ptr<CoachStream> {
        // Each opened stream gets its own copy of the latency sample.
        auto stream = std::make_unique<BrainCoachStream>(http, queue, clock, latency, std::move(onEvent));
        stream->start(std::move(request));
        return stream;
    };
}
