/*
 * Tests LiveHttpTransport against local servers: a QHttpServer for plain routes, a QTcpServer that
 * never answers, and three hand-written servers. Those three cover body limits, HTTP framing and
 * redirects. Results arrive through callbacks while spinUntil runs the event loop. A transport
 * that got any answer reports ok() with its status, and failures carry a TransportError kind. Each
 * limit test sets maxBodyBytes and checks whether the transport stops reading or refuses early.
 */
#include "platform/LiveHttpTransport.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include "SpinEventLoop.h"

#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <memory>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class LiveHttpTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Echoes the request body with status 201 and copies the X-Test header into X-Method, so a
        // test can check that method, header and body all went out.
        server.route("/echo", [](const QHttpServerRequest& request) {
            QHttpServerResponse response("application/json", request.body(), QHttpServerResponse::StatusCode::Created);
            response.setHeader("X-Method", request.value("X-Test"));
            return response;
        });
        server.route("/missing", [] { return QHttpServerResponse("nope", QHttpServerResponse::StatusCode::NotFound); });
        // Port 0 lets the system pick a free port; listen returns 0 when it fails.
        port = server.listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(port, 0);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    QHttpServer server;
    quint16 port = 0;
    LiveHttpTransport http;
};

} // namespace

TEST_F(LiveHttpTransportTest, SendsMethodHeadersAndBodyAndReadsAnyStatus)
{
    std::optional<HttpResult> created, missing;
    HttpRequest post{"POST", url("/echo?x=%26y"), {{"X-Test", "hello"}, {"Content-Type", "application/json"}}, "{\"a\":1}"};
    http.send(post, [&](HttpResult r) { created = std::move(r); });
    http.send(HttpRequest{"GET", url("/missing")}, [&](HttpResult r) { missing = std::move(r); });
    spinUntil([&] { return created && missing; });
    ASSERT_TRUE(created && created->ok());
    EXPECT_EQ(created->value().status, 201);
    EXPECT_EQ(created->value().body, "{\"a\":1}");
    // Asked for in lower case but sent as X-Method, so header lookup ignores case.
    EXPECT_EQ(created->value().header("x-method"), "hello");
    ASSERT_TRUE(missing && missing->ok());
    // A 404 is still a completed exchange, so ok() holds and only the status tells the difference.
    EXPECT_EQ(missing->value().status, 404);
}

TEST_F(LiveHttpTransportTest, CompletesLaterWithAnErrorForABadUrlOrAnUnansweredRequest)
{
    QTcpServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    std::vector<QTcpSocket*> held;
    // Keeps the accepted sockets open, so the request hangs until its timeout.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held.push_back(silent.nextPendingConnection()); });

    std::optional<HttpResult> bad, slow;
    http.send(HttpRequest{"GET", "not a url"}, [&](HttpResult r) { bad = std::move(r); });
    // Even an unusable URL is reported through the callback, after send has returned.
    EXPECT_FALSE(bad.has_value()); // never inside send()
    HttpRequest request{"GET", "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/"};
    // 0.2 s with no answer must end as `timeout`, not as a network error.
    request.timeout = 0.2s;
    http.send(request, [&](HttpResult r) { slow = std::move(r); });
    spinUntil([&] { return bad && slow; });
    ASSERT_TRUE(bad && !bad->ok());
    EXPECT_EQ(bad->error().kind, TransportError::Kind::badUrl);
    ASSERT_TRUE(slow && !slow->ok());
    EXPECT_EQ(slow->error().kind, TransportError::Kind::timeout);
}

TEST_F(LiveHttpTransportTest, StreamReportsHeadThenBodyThenEnd)
{
    std::vector<std::string> events;
    std::string body;
    auto task = http.start(HttpRequest{"POST", url("/echo"), {}, "streamed"},
        HttpStreamCallbacks{
            [&](int status, const HttpHeaders&) { events.push_back("head " + std::to_string(status)); },
            [&](const std::string& chunk) { body += chunk; },
            [&](Result<Done, TransportError> r) { events.push_back(r.ok() ? "done" : "failed"); },
        });
    // Waits until an event after the head arrives, which is either the end or a failure.
    spinUntil([&] { return !events.empty() && events.back() != "head 201"; });
    EXPECT_EQ(events, (std::vector<std::string>{"head 201", "done"}));
    EXPECT_EQ(body, "streamed");
}

namespace {

// Answers every request with `head`, then streams zeros until the client
// goes or 64 MB are out, counting what it managed to hand to the socket.
class StreamingServer {
public:
    // On the first data from the client, writes the head once and starts the pump; a zero-interval
    // timer runs on every pass of the event loop.
    explicit StreamingServer(std::string head) : head_(std::move(head))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            socket_ = server_.nextPendingConnection();
            QObject::connect(socket_, &QTcpSocket::readyRead, [this] {
                socket_->readAll();
                if (started_) return;
                started_ = true;
                socket_->write(head_.data(), qint64(head_.size()));
                pump_.start(0);
            });
        });
        QObject::connect(&pump_, &QTimer::timeout, [this] {
            // Stops when the client is gone or 64 MiB have been written.
            if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState || written >= kEnough) return pump_.stop();
            // Holds back while more than 1 MiB sits unsent, so Qt's write buffer stays bounded.
            if (socket_->bytesToWrite() > (1 << 20)) return;
            written += socket_->write(QByteArray(64 * 1024, '\0'));
        });
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/avatar"; }

    // 64 << 20 is 67,108,864 bytes.
    static constexpr qint64 kEnough = 64 << 20;
    qint64 written = 0;

private:
    std::string head_;
    QTcpServer server_;
    QTcpSocket* socket_ = nullptr;
    // Later readyRead calls, such as the rest of the request, must not send the head again.
    bool started_ = false;
    QTimer pump_;
};

// Answers one request with 256 MB of zeros and no length, written from a
// thread of its own, then closes; `written` counts what the kernel took and
// `sent` is set once all of it is out (or the client went).
class FloodingServer {
public:
    // 256 << 20 is 268,435,456 bytes, far beyond anything the test's limit allows.
    static constexpr qint64 kBody = qint64(256) << 20;

    // Binds to port 0 on loopback and reads the chosen port back. If bind or listen fails, port_
    // stays 0 and no thread starts.
    FloodingServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 1) != 0) return;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FloodingServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/avatar"; }

    // `answering` turns true once the head is out; `flooded` is read from the test thread while
    // serve adds to it.
    std::atomic<bool> answering{false};
    std::atomic<bool> sent{false};
    std::atomic<qint64> flooded{0};

private:
    void serve()
    {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        char request[4096];
        (void)::recv(client, request, sizeof request, 0);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n";
        (void)::send(client, head.data(), head.size(), MSG_NOSIGNAL);
        answering = true;
        const std::vector<char> zeros(64 * 1024, '\0');
        // With no Content-Length and Connection: close, the body ends only when the socket closes.
        for (qint64 written = 0; written < kBody;) {
            const auto out = ::send(client, zeros.data(), zeros.size(), MSG_NOSIGNAL);
            if (out <= 0) break; // the client went
            written += out;
            flooded += out;
        }
        sent = true;
        ::close(client);
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
};

} // namespace

TEST(LiveHttpTransportLimitTest, ABodyPastItsLimitIsHeldBackAtTheConnectionWhileTheProgramIsBusy)
{
    LiveHttpTransport http;
    FloodingServer server;
    std::optional<HttpResult> result;
    HttpRequest request{"GET", server.url()};
    // 256 KiB, about a thousandth of what the server tries to send.
    request.maxBodyBytes = 256 * 1024;
    http.send(request, [&](HttpResult r) { result = std::move(r); });
    // Spins the loop only until the head is out; after that the transport gets no time on the main
    // thread.
    spinUntil([&] { return server.answering.load(); });
    // The main thread looks at nothing now, as when it is busy: only what
    // the program reads off the socket can leave the server, so its writes
    // stall once the kernel's buffers are full.
    qint64 seen = -1;
    // Checks every 300 ms and stops once `flooded` stops growing (the writes have stalled), once
    // all is sent, or after 1000 rounds.
    for (int i = 0; i < 1000 && !server.sent && server.flooded != seen; ++i) {
        seen = server.flooded;
        std::this_thread::sleep_for(300ms);
    }
    // The server did not finish, so the bytes were not drained into memory without the main
    // thread.
    EXPECT_FALSE(server.sent);
    // The stall came below 64 MiB of the 256 MiB.
    EXPECT_LT(server.flooded.load(), qint64(64) << 20);
    // Once the loop runs again, the over-limit body is reported as tooLarge.
    spinUntil([&] { return result.has_value(); });
    ASSERT_TRUE(result && !result->ok());
    EXPECT_EQ(result->error().kind, TransportError::Kind::tooLarge);
}

TEST(LiveHttpTransportLimitTest, ABodyDeclaredPastItsLimitIsRefusedAtItsHead)
{
    LiveHttpTransport http;
    // 50,000,000 declared bytes is far beyond 262,144, so the transport can refuse from the head
    // while the server is still pumping zeros.
    StreamingServer declared("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 50000000\r\n\r\n");
    std::optional<HttpResult> announced;
    HttpRequest request{"GET", declared.url()};
    request.maxBodyBytes = 256 * 1024;
    http.send(request, [&](HttpResult r) { announced = std::move(r); });
    spinUntil([&] { return announced.has_value(); });
    ASSERT_TRUE(announced && !announced->ok());
    EXPECT_EQ(announced->error().kind, TransportError::Kind::tooLarge);
}

namespace {

// Answers each request with the raw text kept for its path ("{port}" becomes
// the server's port) and closes; keeps every request's head.
class CannedServer {
public:
    explicit CannedServer(std::map<std::string, std::string> answers) : answers_(std::move(answers))
    {
        server_.listen(QHostAddress::Any, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            // The head may arrive in pieces, so each socket collects it in a buffer shared with
            // its handler.
            auto head = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
                *head += socket->readAll();
                // Answers only once the blank line that ends the head has arrived.
                if (!head->contains("\r\n\r\n")) return;
                heads.push_back(head->toStdString());
                // The second space-separated token of the request line is the path.
                const std::string path = head->split(' ').value(1).toStdString();
                std::string answer = answers_.count(path) ? answers_.at(path) : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
                // 6 is the length of "{port}"; only the first occurrence is replaced.
                if (const auto at = answer.find("{port}"); at != std::string::npos) answer.replace(at, 6, std::to_string(server_.serverPort()));
                socket->write(answer.data(), qint64(answer.size()));
                // Closing after the write is what ends the close-delimited body of "/close".
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path; }

    std::vector<std::string> heads;

private:
    std::map<std::string, std::string> answers_;
    QTcpServer server_;
};

} // namespace

TEST(LiveHttpTransportLimitTest, ABoundedAnswerIsReadAsHttpSaysWhateverItsFraming)
{
    CannedServer server({
        {"/chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"},
        {"/length", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcEXTRA"},
        {"/close", "HTTP/1.1 200 OK\r\n\r\nuntil close"},
        {"/interim", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"},
        {"/empty", "HTTP/1.1 204 No Content\r\n\r\n"},
        {"/moved", "HTTP/1.1 302 Found\r\nLocation: /length\r\nContent-Length: 0\r\n\r\n"},
        {"/loop", "HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n"},
        {"/away", "HTTP/1.1 307 Temporary Redirect\r\nLocation: http://localhost:{port}/length\r\n\r\n"},
        {"/bigchunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFF\r\n"},
        {"/badchunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"},
        {"/cut", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"},
        {"/nothttp", "SSH-2.0-OpenSSH_9.2\r\n\r\n"},
    });
    struct Case {
        std::string path;
        std::optional<int> status; // nothing: no answer
        std::string body;
        std::optional<TransportError::Kind> error;
    };
    using Kind = TransportError::Kind;
    const std::vector<Case> cases = {
        {"/chunked", 200, "hello world", {}},
        {"/length", 200, "abc", {}},
        {"/close", 200, "until close", {}},
        {"/interim", 200, "ok", {}},
        {"/empty", 204, "", {}},
        {"/moved", 200, "abc", {}},
        {"/loop", 302, "", {}}, // given up after five, answered as it is
        {"/bigchunk", {}, "", Kind::tooLarge},
        {"/badchunk", {}, "", Kind::network},
        {"/cut", {}, "", Kind::network},
        {"/nothttp", {}, "", Kind::network},
    };
    LiveHttpTransport http;
    for (const auto& c : cases) {
        std::optional<HttpResult> result;
        HttpRequest request{"GET", server.url(c.path)};
        // 1024 bytes is enough for every bounded answer but not for the announced chunk.
        request.maxBodyBytes = 1024;
        http.send(request, [&](HttpResult r) { result = std::move(r); });
        // Each case waits for its own result before the next one starts.
        spinUntil([&] { return result.has_value(); });
        ASSERT_TRUE(result) << c.path;
        if (c.status) {
            ASSERT_TRUE(result->ok()) << c.path << ": " << result->error().message;
            EXPECT_EQ(result->value().status, *c.status) << c.path;
            EXPECT_EQ(result->value().body, c.body) << c.path;
        } else {
            ASSERT_FALSE(result->ok()) << c.path;
            EXPECT_EQ(result->error().kind, *c.error) << c.path;
        }
    }

    // Credentials go no further than the origin they were meant for.
    server.heads.clear();
    std::optional<HttpResult> away;
    HttpRequest request{"GET", server.url("/away"), {{"Authorization", "Bearer secret"}, {"X-Kept", "yes"}}};
    request.maxBodyBytes = 1024;
    http.send(request, [&](HttpResult r) { away = std::move(r); });
    spinUntil([&] { return away.has_value(); });
    ASSERT_TRUE(away && away->ok()) << away->error().message;
    EXPECT_EQ(away->value().body, "abc");
    // Two heads: the first request and the one that followed the redirect.
    ASSERT_EQ(server.heads.size(), 2u);
    EXPECT_NE(server.heads[0].find("Bearer secret"), std::string::npos);
    EXPECT_EQ(server.heads[1].find("Bearer secret"), std::string::npos);
    EXPECT_NE(server.heads[1].find("X-Kept: yes"), std::string::npos);
}
