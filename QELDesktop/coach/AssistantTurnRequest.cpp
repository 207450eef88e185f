#include "coach/AssistantTurnRequest.h"

#include "backend/SupabaseClient.h"
#include "platform/WeakGuard.h"

struct AssistantTurnRequest::Turn {
    std::uint64_t number = 0;
    nlohmann::json body;
    std::string token;
    std::optional<AssistantStreamSink> sink;
    Completion completion;
    bool said = false;
};

AssistantTurnRequest::AssistantTurnRequest(SupabaseClient& supa, HttpStream& http, MainQueue& queue, const Clock& clock, FreshToken token,
    BrainStream::LatencySample latency, Hooks hooks)
    : supa_(supa)
    , http_(http)
    , queue_(queue)
    , clock_(clock)
    , token_(std::move(token))
    , latency_(std::move(latency))
    , hooks_(std::move(hooks))
{
}

void AssistantTurnRequest::send(nlohmann::json turns, std::optional<AssistantStreamSink> sink, Completion completion)
{
    token_([weak = weak_from_this(), &queue = queue_, turns = std::move(turns), sink = std::move(sink), completion = std::move(completion)](
               std::optional<std::string> token) mutable {
        auto self = weak.lock();
        if (!self || !token) {
            queue.post([completion = std::move(completion)] { completion(std::nullopt, kSignedOut); });
            return;
        }
        auto turn = std::make_shared<Turn>();
        turn->number = ++self->turns_;
        turn->body = AssistantTurnBody::make(turns, self->hooks_.context ? self->hooks_.context() : AssistantTurnContext{});
        turn->token = std::move(*token);
        turn->sink = std::move(sink);
        turn->completion = std::move(completion);
        if (!turn->sink) return self->plain(std::move(turn));
        queue.post(weakGuard(self, [turn = std::move(turn)](AssistantTurnRequest& later) mutable { later.streamed(std::move(turn)); }));
    });
}

void AssistantTurnRequest::streamed(std::shared_ptr<Turn> turn)
{
    // The older turn hears unavailable and ends on its own road.
    if (live_) live_->cancel();
    auto request = supa_.brainStreamRequest("assistant_turn", turn->body, turn->token);
    if (!request) return plain(std::move(turn));

    auto onEvent = weakGuard(shared_from_this(), [turn](AssistantTurnRequest& self, const BrainStreamEvent& event) {
        using Kind = BrainStreamEvent::Kind;
        const auto ended = event.kind == Kind::done || event.kind == Kind::unavailable;
        // Only this turn's own reader is cleared; a newer one stays.
        if (ended && self.liveTurn_ == turn->number) self.live_.reset();
        const auto& sink = *turn->sink;
        switch (event.kind) {
        case Kind::say:
            turn->said = true;
            if (sink.say) sink.say(event.text);
            break;
        case Kind::thinking:
            if (sink.thinking) sink.thinking(event.text);
            break;
        case Kind::ask:
            if (sink.ask) sink.ask(event.text);
            break;
        case Kind::options:
            if (sink.options) sink.options(event.options);
            break;
        case Kind::done: self.finishWith(*turn, event.text); break;
        case Kind::unavailable:
            if (turn->said) return turn->completion(std::nullopt, kCouldNotShape);
            self.plain(turn);
            break;
        }
    });
    liveTurn_ = turn->number;
    live_ = std::make_unique<BrainStream>(http_, queue_, clock_, latency_, std::move(onEvent));
    live_->start(std::move(*request));
}

void AssistantTurnRequest::plain(std::shared_ptr<Turn> turn)
{
    supa_.callBrain("assistant_turn", turn->body, turn->token, [weak = weak_from_this(), &queue = queue_, turn](SupabaseClient::BytesResult reply) {
        queue.post([weak, turn, reply = std::move(reply)] {
            auto self = weak.lock();
            if (!self) return;
            if (!reply.ok()) return turn->completion(std::nullopt, kCouldNotShape);
            self->finishWith(*turn, reply.value());
        });
    });
}

void AssistantTurnRequest::finishWith(const Turn& turn, const std::string& bytes)
{
    auto result = AssistantTurnResult::parse(bytes);
    if (!result) return turn.completion(std::nullopt, kCouldNotShape);
    if (!result->proposals.empty() && hooks_.playTap) hooks_.playTap();
    turn.completion(std::move(result), std::nullopt);
}
