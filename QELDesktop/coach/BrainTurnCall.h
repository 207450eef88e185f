#pragma once

#include "records/AssistantStreamSink.h"
#include "coach/BrainStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class SupabaseClient;

// One planning call whose reply may stream. With a sink the reply is read
// as it arrives (say, thinking, ask and options reach the sink); a stream
// lost before anything was said is sent again once, plainly; lost after,
// the call fails. A newer streamed call cancels the one in flight, which
// then ends the same way, never silently; only a call's own reader is
// cleared. The coach's turns and the shaping turns share it.
//
// Main thread; every finish runs on the main queue. Owned through a
// shared_ptr; late answers hold it weakly.
class BrainTurnCall : public std::enable_shared_from_this<BrainTurnCall> {
public:
    // The reply's bytes, or none when the call failed. Every done frame of
    // a stream finishes again; callers that want one answer guard it.
    using Finish = std::function<void(std::optional<std::string> bytes)>;

    BrainTurnCall(SupabaseClient& supa, HttpStream& http, MainQueue& queue, const Clock& clock, BrainStream::LatencySample latency,
        std::string action);

    // Any thread: a plain call is sent at once, a streamed one from the
    // main queue.
    void send(nlohmann::json body, std::string token, std::optional<AssistantStreamSink> sink, Finish finish);

    bool streaming() const { return live_ != nullptr; }

private:
    struct Call;
    void streamed(std::shared_ptr<Call> call);
    void plain(std::shared_ptr<Call> call);

    SupabaseClient& supa_;
    HttpStream& http_;
    MainQueue& queue_;
    const Clock& clock_;
    BrainStream::LatencySample latency_;
    std::string action_;

    // The reader of the streamed call in flight, and which call it reads.
    std::unique_ptr<BrainStream> live_;
    std::uint64_t liveCall_ = 0;
    std::uint64_t calls_ = 0;
};
