#pragma once

#include "Json.h"
#include "platform/LiveWebSocketTransport.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A web-socket client of the realtime channel for tests, on the program's
// own transport: it keeps every frame that arrives and waits (spinning the
// test's event loop) for the ones a test expects.
class RealtimeTestClient {
public:
    explicit RealtimeTestClient(const std::string& url);

    bool waitOpen();
    bool waitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void send(const Json& frame);

    // The first frame received so far, or within `timeout`, that `match` accepts.
    std::optional<Json> waitFor(const std::function<bool(const Json&)>& match, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Sends a join of `topic` for the four tables the program listens to and
    // waits for its reply.
    std::optional<Json> join(const std::string& topic, const std::string& accessToken, const std::string& filterUserId);
    // The postgres_changes frames received so far.
    std::vector<Json> changes() const;

    bool isClosed() const { return closed_; }

private:
    void spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    LiveWebSocketTransport transport_;
    std::unique_ptr<WebSocketConnection> connection_;
    std::vector<Json> frames_;
    bool open_ = false;
    bool closed_ = false;
    int ref_ = 0;
};
