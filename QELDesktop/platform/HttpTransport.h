#pragma once

#include "platform/Clock.h"
#include "platform/Result.h"
#include "platform/TimerHandle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url; // already encoded: query values and path segments escaped by the caller
    HttpHeaders headers;
    std::string body;
    // An inactivity time-out: the request fails when nothing arrives for
    // this long.
    Seconds timeout{60.0};
    // The largest body wanted: the request fails (tooLarge) as soon as the
    // declared length or the bytes received pass it, without holding more.
    std::optional<std::size_t> maxBodyBytes;

    // The first header of that name (names compare without case).
    std::optional<std::string> header(const std::string& name) const;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    std::string body;

    std::optional<std::string> header(const std::string& name) const;
};

// Why a request got no HTTP answer at all.
struct TransportError {
    enum class Kind { network, timeout, cancelled, badUrl, tooLarge };
    Kind kind = Kind::network;
    std::string message;
};

using HttpResult = Result<HttpResponse, TransportError>;

// Sends one request. The completion runs exactly once, always later on the
// main queue (never inside send()), with the response of any status or the
// reason there was none.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual void send(HttpRequest request, std::function<void(HttpResult)> completion) = 0;

    // Sends one request and blocks the calling thread until its answer, at
    // most `limit`; nothing when the limit passed first, and the request is
    // then given up. Runs no main-queue work while it waits, so it cannot
    // re-enter its caller, and it needs no main loop to finish. Only for
    // the rare send that must be over before the program goes on (the
    // presence sign-off at sign-out and at quit).
    virtual std::optional<HttpResult> sendAndWait(HttpRequest request, Seconds limit) = 0;
};

// One streamed response. Destroying it cancels the request; no callback runs
// after that.
class HttpStreamTask {
public:
    virtual ~HttpStreamTask() = default;
};

struct HttpStreamCallbacks {
    std::function<void(int status, const HttpHeaders& headers)> onResponse;
    std::function<void(const std::string& chunk)> onData;
    // Runs once at the end: Done when the body ended, or the error.
    std::function<void(Result<Done, TransportError>)> onComplete;
};

// Sends one request whose body arrives in pieces as they come. Callbacks run
// on the main queue, in order: onResponse once, onData for each piece, then
// onComplete.
class HttpStream {
public:
    virtual ~HttpStream() = default;
    [[nodiscard]] virtual std::unique_ptr<HttpStreamTask> start(HttpRequest request, HttpStreamCallbacks callbacks) = 0;
};

bool equalsIgnoringCase(const std::string& a, const std::string& b);
