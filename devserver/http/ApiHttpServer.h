#pragma once

#include "http/ApiRequest.h"
#include "http/ApiResponse.h"
#include "http/RequestGate.h"

#include <QAbstractHttpServer>
#include <functional>

// HTTP and web sockets on one loopback port. Every request is answered at
// once, on the thread this object lives on, by the handler; a web-socket
// upgrade on the socket path is first put to the upgrade check, and an
// accepted socket then arrives through newWebSocketConnection().
class ApiHttpServer final : public QAbstractHttpServer {
public:
    using Handler = std::function<ApiResponse(const ApiRequest&)>;
    // Answers nothing to let the upgrade go ahead, or the refusal to send.
    using UpgradeCheck = std::function<std::optional<ApiResponse>(const ApiRequest&)>;

    ApiHttpServer(Handler handler, std::string webSocketPath, UpgradeCheck upgradeCheck);

    // Listens behind a RequestGate with these limits; 0 when it cannot.
    quint16 listenGated(const QHostAddress& address, quint16 port, RequestGate::Limits limits);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Handler handler_;
    std::string webSocketPath_;
    UpgradeCheck upgradeCheck_;
};
