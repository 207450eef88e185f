#pragma once

#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Records every request and answers from a script. A scripted answer is
// used by the next request sent; a request with no scripted answer waits
// until the test completes it. A responder, when set, is asked first and
// answers every request it returns a result for (a fake server routing by
// address). Completions always arrive later, through the main queue.
class FakeHttpTransport final : public HttpTransport {
public:
    explicit FakeHttpTransport(MainQueue& queue) : queue_(queue) {}

    void send(HttpRequest request, std::function<void(HttpResult)> completion) override;
    // Answers at once from the script; with nothing scripted the server is
    // silent and the wait runs out (nothing). Either way the request is
    // recorded with the limit it was given.
    std::optional<HttpResult> sendAndWait(HttpRequest request, Seconds limit) override;

    using Responder = std::function<std::optional<HttpResult>(const HttpRequest&)>;
    void respondWith(Responder responder) { responder_ = std::move(responder); }

    // Scripts the answer of the next unanswered request.
    void enqueue(HttpResult result) { script_.push_back(std::move(result)); }
    void enqueue(int status, std::string body, HttpHeaders headers = {});

    // Completes a waiting request (oldest first, or the newest).
    void completeNext(HttpResult result);
    void completeLast(HttpResult result);
    void completeNext(int status, std::string body) { completeNext(response(status, std::move(body))); }
    void completeLast(int status, std::string body) { completeLast(response(status, std::move(body))); }

    const std::vector<HttpRequest>& requests() const { return requests_; }
    const HttpRequest& lastRequest() const { return requests_.back(); }
    std::size_t waitingCount() const { return waiting_.size(); }
    // The limit of the newest sendAndWait().
    std::optional<Seconds> lastWaitLimit() const { return lastWaitLimit_; }

    static HttpResult response(int status, std::string body, HttpHeaders headers = {});
    static HttpResult networkError(std::string message = "The network connection was lost.");

private:
    void deliver(std::function<void(HttpResult)> completion, HttpResult result);

    MainQueue& queue_;
    std::vector<HttpRequest> requests_;
    std::deque<HttpResult> script_;
    std::deque<std::function<void(HttpResult)>> waiting_;
    std::optional<Seconds> lastWaitLimit_;
    Responder responder_;
};
