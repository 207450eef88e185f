/*
 * Starts streamed requests by recording each one in a shared Stream and returning a task whose
 * destruction marks that stream cancelled. The test then drives a stream through respond, feed,
 * finish or failWith. Each of these posts its callback to the main queue and checks the cancelled
 * flag only when the post runs, so events queued before the task was dropped are discarded too.
 */
#include "FakeHttpStream.h"

namespace {

class FakeTask final : public HttpStreamTask {
public:
    explicit FakeTask(std::shared_ptr<FakeHttpStream::Stream> stream) : stream_(std::move(stream)) {}
    // Shared ownership lets the stream outlive the task, so posted callbacks and tests can still
    // read the flag.
    ~FakeTask() override { stream_->cancelled = true; }

private:
    std::shared_ptr<FakeHttpStream::Stream> stream_;
};

} // namespace

std::unique_ptr<HttpStreamTask> FakeHttpStream::start(HttpRequest request, HttpStreamCallbacks callbacks)
{
    // Kept in streams_ so a test can reach it through streams() or last() after the caller drops
    // the task.
    auto stream = std::make_shared<Stream>(Stream{std::move(request), std::move(callbacks), false});
    streams_.push_back(stream);
    return std::make_unique<FakeTask>(stream);
}

void FakeHttpStream::respond(const std::shared_ptr<Stream>& stream, int status, HttpHeaders headers)
{
    queue_.post([stream, status, headers = std::move(headers)] {
        if (!stream->cancelled && stream->callbacks.onResponse) stream->callbacks.onResponse(status, headers);
    });
}

void FakeHttpStream::feed(const std::shared_ptr<Stream>& stream, std::string chunk)
{
    queue_.post([stream, chunk = std::move(chunk)] {
        if (!stream->cancelled && stream->callbacks.onData) stream->callbacks.onData(chunk);
    });
}

void FakeHttpStream::finish(const std::shared_ptr<Stream>& stream)
{
    queue_.post([stream] {
        if (!stream->cancelled && stream->callbacks.onComplete) stream->callbacks.onComplete(Done{});
    });
}

void FakeHttpStream::failWith(const std::shared_ptr<Stream>& stream, TransportError error)
{
    queue_.post([stream, error = std::move(error)] {
        if (!stream->cancelled && stream->callbacks.onComplete) stream->callbacks.onComplete(fail(error));
    });
}
