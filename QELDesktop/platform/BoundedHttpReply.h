#pragma once

#include "platform/HttpTransport.h"

#include <QByteArray>
#include <QObject>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <cstddef>
#include <functional>

// One HTTP/1.1 exchange read straight off its own socket, for answers whose
// size must stay bounded. The socket takes in no more than a small buffer at
// a time and the body is given up the moment it passes the request's limit
// (at once when the declared length already does), so the peer's surplus
// stays in the kernel's flow control instead of in this process. Follows up
// to five redirects, never from https to http, and drops the credentials on
// one to another origin.
//
// Main thread. The completion runs exactly once, later, unless the owner
// (the QObject parent) goes first; then nothing runs.
class BoundedHttpReply final : public QObject {
public:
    static void start(QObject& owner, HttpRequest request, std::function<void(HttpResult)> completion);
    ~BoundedHttpReply() override;

private:
    BoundedHttpReply(QObject& owner, HttpRequest request, std::function<void(HttpResult)> completion);

    enum class BodyMode { none, length, chunked, untilClose };
    enum class ChunkStep { size, data, dataEnd, trailers };

    void open(const QUrl& url);
    void sendHead();
    void readAvailable();
    // Each returns false once the exchange has finished.
    bool readHead();
    bool readBody();
    bool readChunked();
    void closedByPeer();
    bool follow(const HttpResponse& head);
    bool takeBody(const QByteArray& bytes);
    void fail(TransportError::Kind kind, std::string message);
    void finish(HttpResult result);

    HttpRequest request_;
    std::function<void(HttpResult)> completion_;
    QUrl url_;
    int redirects_ = 0;
    QByteArray buffer_;
    bool headDone_ = false;
    HttpResponse response_;
    BodyMode mode_ = BodyMode::none;
    std::size_t remaining_ = 0; // of a declared length or of the current chunk
    ChunkStep chunkStep_ = ChunkStep::size;
    bool finished_ = false;
    // Members: destroying the reply cancels both, so their callbacks may capture `this`.
    QSslSocket socket_;
    QTimer idle_;
};
