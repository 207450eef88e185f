/*
 * Runs one coach turn. It fetches a token, builds the body from the context hook once the token
 * arrives, and hands it to the shared BrainTurnCall. finishWith parses the reply bytes into a
 * result. Every failure ends the completion with one of two fixed sentences.
 */
#include "coach/AssistantTurnRequest.h"

#include "platform/WeakGuard.h"

AssistantTurnRequest::AssistantTurnRequest(SupabaseClient& supa, HttpStream& http, MainQueue& queue, const Clock& clock, FreshToken token,
    BrainStream::LatencySample latency, Hooks hooks)
    : call_(std::make_shared<BrainTurnCall>(supa, http, queue, clock, std::move(latency), "assistant_turn"))
    , queue_(queue)
    , token_(std::move(token))
    , hooks_(std::move(hooks))
{
}

void AssistantTurnRequest::send(nlohmann::json turns, std::optional<AssistantStreamSink> sink, Completion completion)
{
    token_([weak = weak_from_this(), &queue = queue_, turns = std::move(turns), sink = std::move(sink), completion = std::move(completion)](
               std::optional<std::string> token) mutable {
        // The token callback holds this request weakly. If the request is gone, or no token came,
        // the completion is posted to the main queue with the signed-out sentence.
        auto self = weak.lock();
        if (!self || !token) {
            queue.post([completion = std::move(completion)] { completion(std::nullopt, kSignedOut); });
            return;
        }
        // Context is read at this point, not when send was called, so switch changes made
        // meanwhile count. With no context hook, a default context with every switch on is used.
        auto body = AssistantTurnBody::make(turns, self->hooks_.context ? self->hooks_.context() : AssistantTurnContext{});
        self->call_->send(std::move(body), std::move(*token), std::move(sink),
            weakGuard(self, [completion = std::move(completion)](AssistantTurnRequest& later, std::optional<std::string> bytes) {
                // No bytes means the call produced no reply, and the turn ends with the
                // could-not-shape sentence.
                if (!bytes) return completion(std::nullopt, kCouldNotShape);
                later.finishWith(completion, *bytes);
            }));
    });
}

void AssistantTurnRequest::finishWith(const Completion& completion, const std::string& bytes)
{
    auto result = AssistantTurnResult::parse(bytes);
    if (!result) return completion(std::nullopt, kCouldNotShape);
    // The tap plays only for a reply that proposes commitments, and before the completion runs.
    if (!result->proposals.empty() && hooks_.playTap) hooks_.playTap();
    completion(std::move(result), std::nullopt);
}
