/*
 * Each connect() records a shared Socket and hands the caller a connection that writes into it,
 * while open, receive and closeFromServer post the server's events to the main queue.
 */
#include "FakeWebSocketTransport.h"

namespace {

class FakeConnection final : public WebSocketConnection {
public:
    explicit FakeConnection(std::shared_ptr<FakeWebSocketTransport::Socket> socket) : socket_(std::move(socket)) {}
    // Marks the socket destroyed, so events already posted but not yet run are dropped instead of
    // calling into a client that is gone.
    ~FakeConnection() override { socket_->destroyed = true; }
    void sendText(const std::string& text) override { socket_->sent.push_back(text); }
    void close() override { socket_->closedByClient = true; }

private:
    std::shared_ptr<FakeWebSocketTransport::Socket> socket_;
};

} // namespace

std::unique_ptr<WebSocketConnection> FakeWebSocketTransport::connect(const std::string& url, const HttpHeaders& headers, WebSocketCallbacks callbacks)
{
    // The Socket is shared between the transport's list and the connection, so the test can still
    // inspect it after the client destroys its connection.
    auto socket = std::make_shared<Socket>(Socket{url, headers, std::move(callbacks), {}, false, false});
    sockets_.push_back(socket);
    return std::make_unique<FakeConnection>(socket);
}

void FakeWebSocketTransport::open(const std::shared_ptr<Socket>& socket)
{
    queue_.post([socket] {
        if (!socket->destroyed && socket->callbacks.onOpen) socket->callbacks.onOpen();
    });
}

void FakeWebSocketTransport::receive(const std::shared_ptr<Socket>& socket, std::string text)
{
    queue_.post([socket, text = std::move(text)] {
        if (!socket->destroyed && socket->callbacks.onText) socket->callbacks.onText(text);
    });
}

void FakeWebSocketTransport::closeFromServer(const std::shared_ptr<Socket>& socket, std::string reason)
{
    queue_.post([socket, reason = std::move(reason)] {
        if (!socket->destroyed && socket->callbacks.onClosed) socket->callbacks.onClosed(reason);
    });
}
