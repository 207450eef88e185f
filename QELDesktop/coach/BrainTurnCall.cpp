/*
 * Runs one planning call, either as a single plain request or as a stream read by a BrainStream,
 * and passes stream events to the call's sink. send packs its arguments into a shared Call record.
 * Without a sink the call goes plain at once; with one, streamed runs later on the main queue and
 * does nothing if the owner is gone by then. Each streamed call gets a rising number, live_ holds
 * the one reader in flight and liveCall_ names its call. A stream that fails before any say event
 * is retried once as a plain request that shares the same Call.
 */
#include "coach/BrainTurnCall.h"

#include "backend/SupabaseClient.h"
#include "platform/WeakGuard.h"

// Per-call state shared by the stream handler and the plain reply; `said` turns true on the first
// say event and decides whether a lost stream is retried or fails.
struct BrainTurnCall::Call {
    std::uint64_t number = 0;
    nlohmann::json body;
    std::string token;
    std::optional<AssistantStreamSink> sink;
    Finish finish;
    bool said = false;
};

BrainTurnCall::BrainTurnCall(SupabaseClient& supa, HttpStream& http, MainQueue& queue, const Clock& clock, BrainStream::LatencySample latency,
    std::string action)
    : supa_(supa)
    , http_(http)
    , queue_(queue)
    , clock_(clock)
    , latency_(std::move(latency))
    , action_(std::move(action))
{
}

void BrainTurnCall::send(nlohmann::json body, std::string token, std::optional<AssistantStreamSink> sink, Finish finish)
{
    auto call = std::make_shared<Call>();
    call->body = std::move(body);
    call->token = std::move(token);
    call->sink = std::move(sink);
    call->finish = std::move(finish);
    // The plain path touches no stream state, so it needs no hop to the main queue.
    if (!call->sink) return plain(std::move(call));
    // shared_from_this needs the object to be owned by a shared_ptr already; the guard drops the
    // queued work if the BrainTurnCall is destroyed before the item runs.
    queue_.post(weakGuard(shared_from_this(), [call = std::move(call)](BrainTurnCall& self) mutable { self.streamed(std::move(call)); }));
}

void BrainTurnCall::streamed(std::shared_ptr<Call> call)
{
    // Numbering starts at 1, so the initial liveCall_ of 0 matches no call.
    call->number = ++calls_;
    // The older call hears unavailable and ends on its own road.
    if (live_) live_->cancel();
    auto request = supa_.brainStreamRequest(action_, call->body, call->token);
    // When no stream request can be built, the same Call goes out as a plain request.
    if (!request) return plain(std::move(call));

    // The handler holds the Call by shared_ptr, so its sink and finish outlive the stream reader
    // that delivers the events.
    auto onEvent = weakGuard(shared_from_this(), [call](BrainTurnCall& self, const BrainStreamEvent& event) {
        using Kind = BrainStreamEvent::Kind;
        const auto ended = event.kind == Kind::done || event.kind == Kind::unavailable;
        // Only this call's own reader is cleared; a newer one stays.
        if (ended && self.liveCall_ == call->number) self.live_.reset();
        const auto& sink = *call->sink;
        switch (event.kind) {
        case Kind::say:
            call->said = true;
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
        case Kind::done: call->finish(event.text); break;
        case Kind::unavailable:
            // Once words were said, a plain retry would repeat them, so the call fails with no
            // bytes.
            if (call->said) return call->finish(std::nullopt);
            // This is also how an older call that a newer one cancelled ends:
            // unavailable("cancelled") arrives, and it retries plainly if it had said nothing.
            self.plain(call);
            break;
        }
    });
    liveCall_ = call->number;
    // Replacing live_ destroys the previous reader, which was cancelled above. Events it had
    // already posted still reach that older call's handler.
    live_ = std::make_unique<BrainStream>(http_, queue_, clock_, latency_, std::move(onEvent));
    live_->start(std::move(*request));
}

void BrainTurnCall::plain(std::shared_ptr<Call> call)
{
    // The reply is posted to the main queue and dropped if this object is gone. A failed reply
    // finishes with no bytes.
    supa_.callBrain(action_, call->body, call->token, [weak = weak_from_this(), &queue = queue_, call](SupabaseClient::BytesResult reply) {
        queue.post([weak, call, reply = std::move(reply)] {
            if (!weak.lock()) return;
            call->finish(reply.ok() ? std::optional<std::string>(reply.value()) : std::nullopt);
        });
    });
}
