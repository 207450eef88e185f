#pragma once

#include "platform/MainQueue.h"
#include "platform/WebSocketTransport.h"

#include <memory>
#include <vector>

// Web sockets driven by the test. Each connect() makes a FakeWebSocket that
// the test opens, feeds and closes; server events arrive through the main
// queue, like the real ones.
class FakeWebSocketTransport final : public WebSocketTransport {
public:
    struct Socket {
        std::string url;
        HttpHeaders headers;
        WebSocketCallbacks callbacks;
        std::vector<std::string> sent;
        bool closedByClient = false;
        bool destroyed = false;
    };

    explicit FakeWebSocketTransport(MainQueue& queue) : queue_(queue) {}

    [[nodiscard]] std::unique_ptr<WebSocketConnection> connect(const std::string& url, const HttpHeaders& headers, WebSocketCallbacks callbacks) override;

    const std::vector<std::shared_ptr<Socket>>& sockets() const { return sockets_; }
    std::shared_ptr<Socket> last() const { return sockets_.empty() ? nullptr : sockets_.back(); }

    // Server side of the newest socket (or of `socket`).
    void open(const std::shared_ptr<Socket>& socket);
    void receive(const std::shared_ptr<Socket>& socket, std::string text);
    void closeFromServer(const std::shared_ptr<Socket>& socket, std::string reason);

private:
    MainQueue& queue_;
    std::vector<std::shared_ptr<Socket>> sockets_;
};
