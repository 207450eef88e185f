#pragma once

#include "coach/BrainStream.h"
#include "session/CoachStream.h"

#include <memory>

// The session's coach stream read by the planning function's stream reader:
// its say, done and unavailable events pass through, the rest arrive as
// other. Main thread; as BrainStream, destroying it cancels the request.
class BrainCoachStream final : public CoachStream {
public:
    BrainCoachStream(HttpStream& http, MainQueue& queue, const Clock& clock, BrainStream::LatencySample latency, OnEvent onEvent);

    // Opens one started stream per request, each with the same latency sample.
    static Open opener(HttpStream& http, MainQueue& queue, const Clock& clock, BrainStream::LatencySample latency);

    void start(HttpRequest request) { stream_.start(std::move(request)); }
    void cancel() override { stream_.cancel(); }

private:
    BrainStream stream_;
};
