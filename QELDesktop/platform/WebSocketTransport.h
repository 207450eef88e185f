#pragma once

#include "platform/HttpTransport.h"

#include <functional>
#include <memory>
#include <string>

// One open (or opening) web socket. Destroying it closes the socket; no
// callback runs after that.
class WebSocketConnection {
public:
    virtual ~WebSocketConnection() = default;
    virtual void sendText(const std::string& text) = 0;
    virtual void close() = 0;
};

struct WebSocketCallbacks {
    std::function<void()> onOpen;
    std::function<void(const std::string& text)> onText;
    // Runs once when the socket closes or fails to open; `reason` is empty
    // for a clean close.
    std::function<void(const std::string& reason)> onClosed;
};

// Opens web sockets. Callbacks run on the main queue, never inside connect().
class WebSocketTransport {
public:
    virtual ~WebSocketTransport() = default;
    [[nodiscard]] virtual std::unique_ptr<WebSocketConnection> connect(const std::string& url, const HttpHeaders& headers, WebSocketCallbacks callbacks) = 0;
};
