/*
 * Adapts QWebSocket to the WebSocketConnection interface: connect() builds a connection that
 * starts opening at once, and the socket's signals become the onOpen, onText and onClosed
 * callbacks. Every way the socket can end (a clean or failed disconnect, a failed handshake, a
 * malformed URL) goes through finish(), which reports onClosed at most once. Destroying the
 * connection cuts the signals first, so no callback runs after it is gone.
 */
#include "platform/LiveWebSocketTransport.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

namespace {

class LiveWebSocketConnection final : public WebSocketConnection {
public:
    LiveWebSocketConnection(const std::string& url, const HttpHeaders& headers, WebSocketCallbacks callbacks)
        : socket_(new QWebSocket)
        , callbacks_(std::move(callbacks))
    {
        QWebSocket* socket = socket_;
        QObject::connect(socket, &QWebSocket::connected, socket, [this] {
            if (callbacks_.onOpen) callbacks_.onOpen();
        });
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this](const QString& text) {
            if (callbacks_.onText) callbacks_.onText(text.toStdString());
        });
        QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket] {
            // UnknownSocketError means no error was recorded, so a clean close reports an empty
            // reason.
            const bool failed = socket->error() != QAbstractSocket::UnknownSocketError;
            finish(failed ? socket->errorString().toStdString() : std::string());
        });
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket, [this, socket](QAbstractSocket::SocketError) {
            // A failed handshake never reaches `disconnected`.
            if (socket->state() == QAbstractSocket::UnconnectedState) finish(socket->errorString().toStdString());
        });

        const QUrl qurl = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
        if (!qurl.isValid()) {
            // Reported from the event loop rather than here, so onClosed never runs inside the
            // constructor, before the caller holds the connection.
            QTimer::singleShot(0, socket, [this] { finish("invalid URL"); });
            return;
        }
        QNetworkRequest request(qurl);
        for (const auto& [name, value] : headers) request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        socket->open(request);
    }

    ~LiveWebSocketConnection() override
    {
        // Disconnected first so that abort() cannot reach finish() and call onClosed from a
        // connection that is being destroyed.
        QObject::disconnect(socket_, nullptr, nullptr, nullptr);
        socket_->abort();
        // Deferred deletion lets the destructor run from inside one of the socket's own signal
        // handlers.
        socket_->deleteLater();
    }

    void sendText(const std::string& text) override { socket_->sendTextMessage(QString::fromStdString(text)); }

    void close() override { socket_->close(); }

private:
    void finish(const std::string& reason)
    {
        if (closed_) return;
        closed_ = true;
        if (callbacks_.onClosed) callbacks_.onClosed(reason);
    }

    QWebSocket* socket_;
    WebSocketCallbacks callbacks_;
    bool closed_ = false;
};

} // namespace

std::unique_ptr<WebSocketConnection> LiveWebSocketTransport::connect(const std::string& url, const HttpHeaders& headers, WebSocketCallbacks callbacks)
{
    return std::make_unique<LiveWebSocketConnection>(url, headers, std::move(callbacks));
}
