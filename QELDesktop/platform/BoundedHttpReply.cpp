/*
 * Runs one HTTP/1.1 exchange by hand over a QSslSocket, reading into a small buffer so an
 * oversized answer is refused rather than held in memory. `start` creates the reply as a child of
 * the owner. `open` connects, and `sendHead` writes the request once the socket is connected
 * (http) or encrypted (https). Each readyRead feeds `readAvailable`, which parses the head with
 * `readHead`, then the body with `readBody` or `readChunked`. A redirect restarts at `open`
 * through `follow`. Every path ends in `finish`, which guards on `finished_`, runs the completion
 * once and schedules the reply's deletion.
 */
#include "platform/BoundedHttpReply.h"

#include "platform/AsciiText.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace {

// The socket's read buffer is capped at this size, so unread bytes wait in the kernel instead of
// in Qt.
constexpr qint64 kSocketBuffer = 64 * 1024;
// The request line and headers together may not pass this many bytes before the blank line.
constexpr int kMaxHeadBytes = 64 * 1024;
// A chunk-size or trailer line longer than this, still without its CRLF, fails the exchange.
constexpr int kMaxChunkLine = 1024;
constexpr int kMaxRedirects = 5;

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(-1) == b.port(-1);
}

QByteArray hostHeader(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) host = '[' + host + ']';
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (url.port(defaultPort) != defaultPort) host += ':' + QByteArray::number(url.port());
    return host;
}

// Accepts only an unsigned decimal that fills the whole text: "12" gives 12, while "", "+5", "12 "
// and a value that overflows size_t give nothing.
std::optional<std::size_t> decimal(std::string_view text)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

void BoundedHttpReply::start(QObject& owner, HttpRequest request, std::function<void(HttpResult)> completion)
{
    // The reply is owned by its QObject parent and deletes itself in `finish`, so the result of
    // new is not kept.
    new BoundedHttpReply(owner, std::move(request), std::move(completion)); // owned by `owner`, deleted when done
}

BoundedHttpReply::BoundedHttpReply(QObject& owner, HttpRequest request, std::function<void(HttpResult)> completion)
    : QObject(&owner), request_(std::move(request)), completion_(std::move(completion))
{
    socket_.setReadBufferSize(kSocketBuffer);
    idle_.setSingleShot(true);
    // The timeout is in seconds and is rounded up to whole milliseconds: 2.5 gives 2500 ms, 0.0004
    // gives 1 ms. The timer is restarted on every write and read, so it bounds silence, not the
    // whole exchange.
    idle_.setInterval(std::chrono::milliseconds(static_cast<long long>(std::ceil(request_.timeout.count() * 1000.0))));
    connect(&idle_, &QTimer::timeout, this, [this] { fail(TransportError::Kind::timeout, "no answer in time"); });
    connect(&socket_, &QAbstractSocket::connected, this, [this] {
        // For https the head waits for the `encrypted` signal instead, so it is never written in
        // plain text.
        if (url_.scheme() == QLatin1String("http")) sendHead();
    });
    connect(&socket_, &QSslSocket::encrypted, this, [this] { sendHead(); });
    connect(&socket_, &QIODevice::readyRead, this, [this] { readAvailable(); });
    // Restarting on each write keeps a slow upload of a large body from timing out while bytes are
    // still moving.
    connect(&socket_, &QIODevice::bytesWritten, this, [this] { idle_.start(); });
    connect(&socket_, &QAbstractSocket::disconnected, this, [this] { closedByPeer(); });
    connect(&socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A peer close is not an error by itself; `closedByPeer` decides, because a body without a
        // length ends exactly this way.
        if (error == QAbstractSocket::RemoteHostClosedError) return closedByPeer();
        fail(TransportError::Kind::network, socket_.errorString().toStdString());
    });

    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(request_.url), QUrl::StrictMode);
    bool headersSafe = true;
    // CR or LF in a header name, value or method could inject extra header lines, so any of them
    // fails the request before it is sent.
    for (const auto& [name, value] : request_.headers) headersSafe = headersSafe && !hasLineBreak(name) && !hasLineBreak(value);
    if (!headersSafe || hasLineBreak(request_.method)) {
        // Still later: never complete inside start().
        QTimer::singleShot(0, this, [this] { fail(TransportError::Kind::badUrl, "a header holds a line break"); });
        return;
    }
    open(url);
}

BoundedHttpReply::~BoundedHttpReply()
{
    // The socket may still signal while it closes; none of that reaches a reply that is going.
    QObject::disconnect(&socket_, nullptr, this, nullptr);
    socket_.abort();
}

void BoundedHttpReply::open(const QUrl& url)
{
    const QString scheme = url.scheme();
    // Bad URLs also fail through a zero-delay timer, both on the first open and after a redirect,
    // so the completion never runs inside the caller's stack.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QTimer::singleShot(0, this, [this] { fail(TransportError::Kind::badUrl, "invalid URL"); });
        return;
    }
    url_ = url;
    // Resets all parse state because `follow` reuses the same object for each redirect hop.
    buffer_.clear();
    headDone_ = false;
    response_ = {};
    mode_ = BodyMode::none;
    chunkStep_ = ChunkStep::size;
    idle_.start();
    if (scheme == QLatin1String("https")) {
        socket_.connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
        socket_.connectToHost(url.host(), quint16(url.port(80)));
    }
}

void BoundedHttpReply::sendHead()
{
    QByteArray target = url_.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url_.hasQuery()) target += '?' + url_.query(QUrl::FullyEncoded).toLatin1();
    // The head always asks the server to close, so each hop uses a fresh connection and a body
    // with no declared length ends at the close.
    QByteArray head = QByteArray::fromStdString(request_.method) + ' ' + target + " HTTP/1.1\r\nHost: " + hostHeader(url_) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : request_.headers) {
        using AsciiText::equalsIgnoringCase;
        // These four are always written by this code, so any the caller set are dropped rather
        // than sent twice.
        if (equalsIgnoringCase(name, "Host") || equalsIgnoringCase(name, "Connection") || equalsIgnoringCase(name, "Content-Length")
            || equalsIgnoringCase(name, "Transfer-Encoding"))
            continue;
        head += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
    }
    // POST, PUT and PATCH always declare a length, so an empty POST still sends "Content-Length:
    // 0". The body follows the head in one write.
    if (!request_.body.empty() || request_.method == "POST" || request_.method == "PUT" || request_.method == "PATCH") {
        head += "Content-Length: " + QByteArray::number(qulonglong(request_.body.size())) + "\r\n";
    }
    head += "\r\n";
    socket_.write(head);
    if (!request_.body.empty()) socket_.write(QByteArray::fromStdString(request_.body));
    idle_.start();
}

void BoundedHttpReply::readAvailable()
{
    idle_.start();
    // The socket's buffer is small, so this takes in a bounded amount per call.
    while (!finished_ && socket_.bytesAvailable() > 0) {
        // At most one buffer's worth is appended per pass, and the head or body parser consumes it
        // before the next read.
        buffer_ += socket_.read(kSocketBuffer);
        if (!headDone_ && !readHead()) return;
        if (headDone_ && !readBody()) return;
    }
}

bool BoundedHttpReply::readHead()
{
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0) {
        // When no blank line has arrived yet, a buffer already past the limit fails now instead of
        // waiting for more.
        if (buffer_.size() > kMaxHeadBytes) return fail(TransportError::Kind::network, "the answer's headers are too long"), false;
        return true; // more to come
    }
    if (end > kMaxHeadBytes) return fail(TransportError::Kind::network, "the answer's headers are too long"), false;
    // Lines are split on LF and trimmed, which also strips the CR of each CRLF.
    const QList<QByteArray> lines = buffer_.left(end).split('\n');
    buffer_.remove(0, end + 4);

    // "HTTP/1.1 200 OK"
    const QList<QByteArray> status = lines.first().trimmed().split(' ');
    bool numeric = false;
    const int code = status.size() >= 2 ? status[1].toInt(&numeric) : 0;
    // A status line needs an "HTTP/1." version and a numeric code from 100 to 999; otherwise the
    // answer is rejected.
    if (!status.first().startsWith("HTTP/1.") || !numeric || code < 100 || code > 999) {
        return fail(TransportError::Kind::network, "the answer is not HTTP"), false;
    }
    HttpResponse head;
    head.status = code;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines with no colon, or with the colon first, are skipped rather than rejected.
        if (colon <= 0) continue;
        head.headers.emplace_back(line.left(colon).trimmed().toStdString(), line.mid(colon + 1).trimmed().toStdString());
    }
    // A 1xx head is discarded and the next head is parsed from what remains; if that is still
    // incomplete, this returns true and waits.
    if (code >= 100 && code < 200) return readHead(); // an interim answer; the real head follows

    // Set before `follow` because a redirect reopens, and `open` clears it again.
    headDone_ = true;
    if (!follow(head)) return false;
    response_ = std::move(head);

    const auto encoding = response_.header("Transfer-Encoding");
    const auto declared = response_.header("Content-Length");
    // HEAD, 204 and 304 carry no body. Otherwise chunked encoding takes precedence over a
    // Content-Length. With neither, the body runs until the peer closes.
    if (request_.method == "HEAD" || code == 204 || code == 304) {
        mode_ = BodyMode::none;
    } else if (encoding && QByteArray::fromStdString(*encoding).toLower().contains("chunked")) {
        mode_ = BodyMode::chunked;
    } else if (declared) {
        const auto length = decimal(*declared);
        if (!length) return fail(TransportError::Kind::network, "the answer's length is not a number"), false;
        // A declared length above the limit fails at once, before any of the body is read.
        if (request_.maxBodyBytes && *length > *request_.maxBodyBytes) return fail(TransportError::Kind::tooLarge, "the answer is larger than wanted"), false;
        mode_ = BodyMode::length;
        remaining_ = *length;
    } else {
        mode_ = BodyMode::untilClose;
    }
    return true;
}

bool BoundedHttpReply::follow(const HttpResponse& head)
{
    const bool redirect = head.status == 301 || head.status == 302 || head.status == 303 || head.status == 307 || head.status == 308;
    const auto location = head.header("Location");
    // A redirect without a Location header, or past the fifth hop, is handed back as the answer
    // itself.
    if (!redirect || !location || redirects_ >= kMaxRedirects) return true; // answered as it is
    const QUrl next = url_.resolved(QUrl::fromEncoded(QByteArray::fromStdString(*location)));
    if (url_.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https")) {
        return fail(TransportError::Kind::network, "a secure address redirected to an insecure one"), false;
    }
    ++redirects_;
    // 303 always becomes a body-less GET; 301 and 302 do so only for POST. 307 and 308 keep the
    // method and body.
    if (head.status == 303 || ((head.status == 301 || head.status == 302) && request_.method == "POST")) {
        request_.method = "GET";
        request_.body.clear();
    }
    if (!sameOrigin(url_, next)) {
        // On a change of origin, Authorization, Cookie and apikey headers (in any case) are
        // removed and stay removed for all later hops.
        std::erase_if(request_.headers, [](const auto& header) {
            using AsciiText::equalsIgnoringCase;
            return equalsIgnoringCase(header.first, "Authorization") || equalsIgnoringCase(header.first, "Cookie") || equalsIgnoringCase(header.first, "apikey");
        });
    }
    // The close caused by `abort` must not reach `closedByPeer` and fail the exchange, so that
    // handler is detached around it and then reattached.
    QObject::disconnect(&socket_, &QAbstractSocket::disconnected, this, nullptr);
    socket_.abort();
    connect(&socket_, &QAbstractSocket::disconnected, this, [this] { closedByPeer(); });
    open(next);
    // False tells `readAvailable` to stop, since the buffer now belongs to the new connection.
    return false;
}

bool BoundedHttpReply::readBody()
{
    switch (mode_) {
    case BodyMode::none:
        // A body-less answer finishes as soon as its head is parsed, even if the server sent bytes
        // after it.
        return finish(response_), false;
    case BodyMode::untilClose:
        if (!takeBody(buffer_)) return false;
        buffer_.clear();
        return true;
    case BodyMode::length: {
        // Only bytes up to the declared length are taken; anything the peer sends after them is
        // ignored. A "Content-Length: 0" finishes on the first call.
        const auto part = std::min<std::size_t>(remaining_, std::size_t(buffer_.size()));
        if (!takeBody(buffer_.left(qsizetype(part)))) return false;
        buffer_.remove(0, qsizetype(part));
        remaining_ -= part;
        if (remaining_ == 0) return finish(response_), false;
        return true;
    }
    case BodyMode::chunked:
        return readChunked();
    }
    return true;
}

bool BoundedHttpReply::readChunked()
{
    for (;;) {
        // Runs as a state machine over `buffer_` until more bytes are needed (true) or the
        // exchange ends (false). Data is consumed as it arrives, while lines need their full CRLF.
        if (chunkStep_ == ChunkStep::data) {
            const auto part = std::min<std::size_t>(remaining_, std::size_t(buffer_.size()));
            if (!takeBody(buffer_.left(qsizetype(part)))) return false;
            buffer_.remove(0, qsizetype(part));
            remaining_ -= part;
            if (remaining_ > 0) return true;
            chunkStep_ = ChunkStep::dataEnd;
            continue;
        }
        const qsizetype lineEnd = buffer_.indexOf("\r\n");
        if (lineEnd < 0) {
            if (buffer_.size() > kMaxChunkLine) return fail(TransportError::Kind::network, "a chunk line is too long"), false;
            return true;
        }
        const QByteArray line = buffer_.left(lineEnd);
        buffer_.remove(0, lineEnd + 2);
        switch (chunkStep_) {
        case ChunkStep::size: {
            // Chunk extensions after ';' are ignored and the size is hex: "1a;x=y" gives 26. A
            // zero size moves on to the trailers.
            const QByteArray digits = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).trimmed();
            bool ok = false;
            const qulonglong size = digits.toULongLong(&ok, 16);
            if (!ok || digits.isEmpty()) return fail(TransportError::Kind::network, "a chunk's size is not a number"), false;
            // A single chunk bigger than the limit fails before its data is read; `takeBody` also
            // checks the running total.
            if (request_.maxBodyBytes && size > *request_.maxBodyBytes) return fail(TransportError::Kind::tooLarge, "the answer is larger than wanted"), false;
            remaining_ = std::size_t(size);
            chunkStep_ = size == 0 ? ChunkStep::trailers : ChunkStep::data;
            break;
        }
        case ChunkStep::dataEnd:
            // After a chunk's data the next line must be empty, that is, only the CRLF.
            if (!line.isEmpty()) return fail(TransportError::Kind::network, "a chunk does not end where it said"), false;
            chunkStep_ = ChunkStep::size;
            break;
        case ChunkStep::trailers:
            // Trailer lines are skipped; the first empty line ends the answer.
            if (line.isEmpty()) return finish(response_), false;
            break;
        case ChunkStep::data:
            break;
        }
    }
}

bool BoundedHttpReply::takeBody(const QByteArray& bytes)
{
    // The limit covers the whole body: with a limit of 1000 and 900 already held, 200 more bytes
    // give 1100 and the exchange fails.
    if (request_.maxBodyBytes && response_.body.size() + std::size_t(bytes.size()) > *request_.maxBodyBytes) {
        return fail(TransportError::Kind::tooLarge, "the answer is larger than wanted"), false;
    }
    response_.body.append(bytes.constData(), std::size_t(bytes.size()));
    return true;
}

void BoundedHttpReply::closedByPeer()
{
    if (finished_) return;
    // Whatever is still buffered belongs to this answer.
    if (socket_.bytesAvailable() > 0) readAvailable();
    if (finished_) return;
    // Only a body with no declared length may end with the connection; any other close before
    // completion is a failure.
    if (headDone_ && mode_ == BodyMode::untilClose) return finish(response_);
    fail(TransportError::Kind::network, "the connection closed before the answer was complete");
}

// The global `fail` turns the kind and message into an error HttpResult.
void BoundedHttpReply::fail(TransportError::Kind kind, std::string message) { finish(::fail(TransportError{kind, std::move(message)})); }

void BoundedHttpReply::finish(HttpResult result)
{
    // Repeat calls are no-ops, so the completion runs once whichever path ends first.
    if (finished_) return;
    finished_ = true;
    idle_.stop();
    // Signals are detached before the abort so the close does not re-enter this object.
    QObject::disconnect(&socket_, nullptr, this, nullptr);
    socket_.abort();
    // The completion is moved out first, and `deleteLater` only defers the deletion, so calling it
    // last still works even if it starts another reply.
    auto completion = std::move(completion_);
    deleteLater();
    completion(std::move(result));
}
