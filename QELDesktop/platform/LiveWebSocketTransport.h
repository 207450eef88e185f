#pragma once

#include "platform/WebSocketTransport.h"

// Web sockets on QWebSocket, on the main thread.
class LiveWebSocketTransport final : public WebSocketTransport {
public:
    [[nodiscard]] std::unique_ptr<WebSocketConnection> connect(const std::string& url, const HttpHeaders& headers, WebSocketCallbacks callbacks) override;
};
