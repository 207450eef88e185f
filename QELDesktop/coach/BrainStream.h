#pragma once

#include "coach/BrainFrames.h"
#include "coach/BrainStreamEvent.h"
#include "platform/Clock.h"
#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Reads one streamed reply of the planning function and hands its events to
// the owner's handler, each in its own main-queue item, in the order
// produced. A turn completes once: after the first done or error frame, or
// the end of the stream, nothing more is emitted, and exactly one done or
// unavailable event ends every started stream. 30 s without bytes or 60 s
// in all end it as unavailable. One "stream" latency sample per stream.
//
// Main thread. The transport's callbacks, the timers and the task are
// members, so destroying the reader cancels the request and emits nothing
// more; events already posted still reach the handler.
class BrainStream {
public:
    using Handler = std::function<void(const BrainStreamEvent&)>;
    // One sample: when the request started, whether it ended without a
    // transport error, and when the first byte came.
    using LatencySample = std::function<void(MonoTime startedAt, bool ok, std::optional<MonoTime> firstByteAt)>;

    static constexpr Seconds kIdleTimeout{30.0};
    static constexpr Seconds kTotalTimeout{60.0};

    BrainStream(HttpStream& http, MainQueue& queue, const Clock& clock, LatencySample latency, Handler onEvent);
    BrainStream(const BrainStream&) = delete;
    BrainStream& operator=(const BrainStream&) = delete;

    void start(HttpRequest request);
    // The owner gives the stream up; unless it had finished, its handler gets
    // unavailable("cancelled"), as for a transport failure.
    void cancel();

    bool running() const { return task_ != nullptr; }

private:
    void received(int status);
    void data(const std::string& chunk);
    void completed(bool ok, const std::string& reason);
    void deliver(BrainStreamEvent event);
    void armIdle();

    HttpStream& http_;
    MainQueue& queue_;
    const Clock& clock_;
    LatencySample latency_;
    Handler onEvent_;

    BrainFrames frames_;
    bool finished_ = false;
    std::optional<MonoTime> startedAt_;
    std::optional<MonoTime> firstByteAt_;
    TimerHandle idle_;
    TimerHandle total_;
    std::unique_ptr<HttpStreamTask> task_;
};
