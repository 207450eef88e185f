/*
 * Implements the scripted transport. send() records the request, then tries the responder, then
 * the front of the script, and otherwise parks the completion in a waiting queue for completeNext
 * or completeLast. Every answer goes through deliver(), which posts the completion to the main
 * queue, so no completion runs inside send(). sendAndWait() shares the request log and the script
 * but answers synchronously.
 */
#include "FakeHttpTransport.h"

HttpResult FakeHttpTransport::response(int status, std::string body, HttpHeaders headers)
{
    return HttpResponse{status, std::move(headers), std::move(body)};
}

HttpResult FakeHttpTransport::networkError(std::string message)
{
    return fail(TransportError{TransportError::Kind::network, std::move(message)});
}

void FakeHttpTransport::enqueue(int status, std::string body, HttpHeaders headers)
{
    enqueue(response(status, std::move(body), std::move(headers)));
}

void FakeHttpTransport::send(HttpRequest request, std::function<void(HttpResult)> completion)
{
    requests_.push_back(std::move(request));
    if (responder_) {
        // A responder that returns nothing leaves the request to the script or the waiting queue.
        if (auto result = responder_(requests_.back())) {
            deliver(std::move(completion), std::move(*result));
            return;
        }
    }
    if (!script_.empty()) {
        HttpResult result = std::move(script_.front());
        script_.pop_front();
        deliver(std::move(completion), std::move(result));
        return;
    }
    waiting_.push_back(std::move(completion));
}

void FakeHttpTransport::completeNext(HttpResult result)
{
    // With no request waiting, the result is dropped.
    if (waiting_.empty()) return;
    auto completion = std::move(waiting_.front());
    waiting_.pop_front();
    deliver(std::move(completion), std::move(result));
}

void FakeHttpTransport::completeLast(HttpResult result)
{
    if (waiting_.empty()) return;
    // Takes the newest waiting request, so a test can answer requests out of order.
    auto completion = std::move(waiting_.back());
    waiting_.pop_back();
    deliver(std::move(completion), std::move(result));
}

void FakeHttpTransport::deliver(std::function<void(HttpResult)> completion, HttpResult result)
{
    queue_.post([completion = std::move(completion), result = std::move(result)]() mutable { completion(std::move(result)); });
}

std::optional<HttpResult> FakeHttpTransport::sendAndWait(HttpRequest request, Seconds limit)
{
    requests_.push_back(std::move(request));
    lastWaitLimit_ = limit;
    // The responder is not consulted here, and nothing waits for a later completion.
    if (script_.empty()) return std::nullopt;
    HttpResult result = std::move(script_.front());
    script_.pop_front();
    return result;
}
