#pragma once

#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"

#include <memory>
#include <vector>

// Streamed requests driven by the test: it answers the head, feeds pieces of
// the body and ends each stream. Events arrive through the main queue and
// stop once the task is destroyed.
class FakeHttpStream final : public HttpStream {
public:
    struct Stream {
        HttpRequest request;
        HttpStreamCallbacks callbacks;
        bool cancelled = false;
    };

    explicit FakeHttpStream(MainQueue& queue) : queue_(queue) {}

    [[nodiscard]] std::unique_ptr<HttpStreamTask> start(HttpRequest request, HttpStreamCallbacks callbacks) override;

    const std::vector<std::shared_ptr<Stream>>& streams() const { return streams_; }
    std::shared_ptr<Stream> last() const { return streams_.empty() ? nullptr : streams_.back(); }

    void respond(const std::shared_ptr<Stream>& stream, int status, HttpHeaders headers = {});
    void feed(const std::shared_ptr<Stream>& stream, std::string chunk);
    void finish(const std::shared_ptr<Stream>& stream);
    void failWith(const std::shared_ptr<Stream>& stream, TransportError error);

private:
    MainQueue& queue_;
    std::vector<std::shared_ptr<Stream>> streams_;
};
