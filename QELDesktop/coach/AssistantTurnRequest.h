#pragma once

#include "records/AssistantStreamSink.h"
#include "coach/AssistantTurnBody.h"
#include "coach/AssistantTurnResult.h"
#include "coach/BrainStream.h"
#include "coach/BrainTurnCall.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>


// Sends one coach turn to the planning function: streamed when the caller
// listens (say, thinking, ask and options reach the sink as they arrive),
// else as one plain request. A stream lost before the coach said anything
// is sent again once, plainly; lost after, the turn ends with a sentence.
// A newer streamed turn supersedes the one in flight, which then ends the
// same way (falls back or completes), never silently.
//
// Main thread. Each completion runs once, on the main queue, with a result
// or one fixed sentence. Owned through a shared_ptr; late answers hold it
// weakly. The context is gathered per turn, so switches count per call.
class AssistantTurnRequest : public std::enable_shared_from_this<AssistantTurnRequest> {
public:
    using Completion = std::function<void(std::optional<AssistantTurnResult>, std::optional<std::string> sentence)>;
    // Hands its callback a fresh access token, or nothing.
    using FreshToken = std::function<void(std::function<void(std::optional<std::string>)>)>;

    static constexpr const char* kSignedOut = "You\u2019re signed out. Sign in to use this.";
    static constexpr const char* kCouldNotShape = "Couldn\u2019t shape that. Try saying it another way.";

    struct Hooks {
        std::function<AssistantTurnContext()> context;
        // The cue of a reply that proposes commitments.
        std::function<void()> playTap;
    };

    AssistantTurnRequest(SupabaseClient& supa, HttpStream& http, MainQueue& queue, const Clock& clock, FreshToken token,
        BrainStream::LatencySample latency, Hooks hooks);

    void send(nlohmann::json turns, std::optional<AssistantStreamSink> sink, Completion completion);

    bool streaming() const { return call_->streaming(); }

private:
    void finishWith(const Completion& completion, const std::string& bytes);

    std::shared_ptr<BrainTurnCall> call_;
    MainQueue& queue_;
    FreshToken token_;
    Hooks hooks_;
};
