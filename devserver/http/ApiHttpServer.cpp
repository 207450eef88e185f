/*
 * Adapts the Qt HTTP server to the program's ApiRequest and ApiResponse. Each request is
 * converted, web-socket upgrades are checked against the one socket path and the upgrade check,
 * and other requests go to the handler. Responses are written plain, chunked for streamed frames,
 * or later for deferred ones, where the answer is posted back to the server's thread. Listening
 * goes through a RequestGate that the server owns as a Qt child.
 */
#include "http/ApiHttpServer.h"

#include "platform/PercentEncoding.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTcpSocket>
#include <QUrl>

namespace {

std::string methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

ApiRequest toApiRequest(const QHttpServerRequest& request)
{
    ApiRequest out;
    // Methods outside this list are passed on as "UNKNOWN".
    out.method = methodName(request.method());
    const std::string rawPath = request.url().path(QUrl::FullyEncoded).toStdString();
    // A path that does not decode keeps its raw form and finds no route.
    out.path = PercentEncoding::decode(rawPath).value_or(rawPath);
    out.rawQuery = request.url().query(QUrl::FullyEncoded).toStdString();
    // Header names are lower-cased so lookups do not depend on the client's case.
    for (const auto& [name, value] : request.headers()) out.headers.emplace(name.toLower().toStdString(), value.toStdString());
    out.body = request.body().toStdString();
    out.peer = request.remoteAddress().toString().toStdString();
    return out;
}

void write(QHttpServerResponder& responder, const ApiResponse& response)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    for (const auto& [name, value] : response.headers) responder.writeHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    if (response.streamed) {
        // Chunked, one chunk per frame, so a reader sees each frame arrive on its own.
        responder.writeHeader("Transfer-Encoding", "chunked");
        for (const auto& frame : response.frames) {
            const QByteArray bytes = QByteArray::fromStdString(frame);
            // Each chunk is its size in hex, CRLF, the bytes and CRLF, so a 26-byte frame starts
            // "1a\r\n".
            responder.writeBody(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        }
        // The zero-size chunk ends the body.
        responder.writeBody("0\r\n\r\n");
        return;
    }
    // These statuses carry no body, so no Content-Length is written.
    if (response.status == 204 || response.status == 304) {
        responder.writeBody("");
        return;
    }
    responder.writeHeader("Content-Length", QByteArray::number(qsizetype(response.body.size())));
    responder.writeBody(response.body.data(), qint64(response.body.size()));
}

// The same test as the gate's, so a request the gate goes on watching is
// never treated as one leaving it.
bool isUpgrade(const QHttpServerRequest& request)
{
    return RequestGate::isWebSocketUpgrade(request.value("connection").toStdString(), request.value("upgrade").toStdString());
}

} // namespace

ApiHttpServer::ApiHttpServer(Handler handler, std::string webSocketPath, UpgradeCheck upgradeCheck)
    : handler_(std::move(handler)), webSocketPath_(std::move(webSocketPath)), upgradeCheck_(std::move(upgradeCheck))
{
}

quint16 ApiHttpServer::listenGated(const QHostAddress& address, quint16 port, RequestGate::Limits limits)
{
    // Parented to the server, so it is deleted with it; on a failed listen it is deleted at once
    // and 0 is returned.
    auto* gate = new RequestGate(std::move(limits), this);
    if (!gate->listen(address, port)) {
        delete gate;
        return 0;
    }
    bind(gate);
    return gate->serverPort();
}

bool ApiHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const ApiRequest apiRequest = toApiRequest(request);
    if (isUpgrade(request)) {
        // The library hands the socket on to its web-socket server after this
        // returns; a refused upgrade therefore answers and closes the socket.
        std::optional<ApiResponse> refusal;
        if (apiRequest.path != webSocketPath_) refusal = ApiResponse::json(404, Json{{"message", "Not found"}});
        else refusal = upgradeCheck_(apiRequest);
        if (refusal) {
            auto responder = makeResponder(request, socket);
            write(responder, *refusal);
            socket->flush();
            socket->close();
        }
        // An accepted upgrade writes nothing, leaving the socket untouched for the web-socket
        // server.
        return true;
    }
    auto responder = makeResponder(request, socket);
    ApiResponse response = handler_(apiRequest);
    if (response.deferred) {
        // Answered later on this thread, if the client is still there.
        auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
        QPointer<QTcpSocket> alive(socket);
        response.deferred([this, held, alive](ApiResponse answer) {
            // The answer may come from another thread, such as the speech worker, so it is queued
            // onto the server's thread, where the socket can be used.
            QMetaObject::invokeMethod(this, [held, alive, answer = std::move(answer)] {
                if (alive) write(*held, answer);
            }, Qt::QueuedConnection);
        });
        return true;
    }
    write(responder, response);
    return true;
}

// Any request that no route takes gets the same 404 body as an upgrade to the wrong path.
void ApiHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    auto responder = makeResponder(request, socket);
    write(responder, ApiResponse::json(404, Json{{"message", "Not found"}}));
}
