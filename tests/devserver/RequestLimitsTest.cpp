/*
 * Exercises the server's request limits in two ways: end to end over raw TCP sockets, and through
 * RequestGate::judge directly. Heads that are too large or malformed are refused with their status
 * before any body is read. Every request on a kept-alive connection is judged. Connections are
 * closed when their head or later traffic stalls past the harness options. Connections beyond
 * maxConnections get 503 and a close. RawClient writes arbitrary bytes and parses only each
 * answer's status and Content-Length. It keeps unread bytes in received_ so the next status call
 * can see a following answer.
 */
#include "DevServerHarness.h"
#include "http/ApiRouter.h"
#include "http/RequestGate.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A client that writes raw bytes, for requests the program never sends.
class RawClient {
public:
    explicit RawClient(const DevServerHarness& server)
    {
        // The port is the text after the last ':' of the harness URL. A failed connect is not
        // checked here; it later shows up as status 0.
        const auto port = static_cast<quint16>(std::stoi(server.url().substr(server.url().rfind(':') + 1)));
        socket_.connectToHost("127.0.0.1", port);
        socket_.waitForConnected(5000);
    }

    void write(const std::string& bytes)
    {
        socket_.write(bytes.data(), qint64(bytes.size()));
        socket_.waitForBytesWritten(5000);
    }

    // The status of the next answer, 0 when none comes within `limit`.
    int status(std::chrono::milliseconds limit = 5s)
    {
        QElapsedTimer clock;
        clock.start();
        // What arrived is read even once the socket has closed: an answer
        // followed at once by the close may both be in by now.
        while (received_.find("\r\n\r\n") == std::string::npos && clock.elapsed() < limit.count()) {
            socket_.waitForReadyRead(50);
            received_ += socket_.readAll().toStdString();
        }
        const auto end = received_.find("\r\n\r\n");
        // Returns 0 when no complete head arrived in time, or when the bytes do not begin with
        // "HTTP/1.1 ".
        if (end == std::string::npos || received_.rfind("HTTP/1.1 ", 0) != 0) return 0;
        // The three status digits start at offset 9, right after the 9-character "HTTP/1.1 ".
        const int status = std::stoi(received_.substr(9, 3));
        const auto lengthAt = received_.find("Content-Length: ");
        // A Content-Length counts only if it occurs before the head ends. Offset 16 skips
        // "Content-Length: ", and stoul stops at the "\r".
        const size_t length = lengthAt < end ? std::stoul(received_.substr(lengthAt + 16)) : 0;
        // Waits at most 20 more 50 ms reads for the body. Erasing the head plus the declared body
        // afterwards leaves any pipelined later answer for the next call.
        for (int wait = 0; received_.size() < end + 4 + length && wait < 20; ++wait) {
            socket_.waitForReadyRead(50);
            received_ += socket_.readAll().toStdString();
        }
        received_.erase(0, end + 4 + length);
        return status;
    }

    bool closedWithin(std::chrono::milliseconds limit)
    {
        QElapsedTimer clock;
        clock.start();
        while (socket_.state() == QAbstractSocket::ConnectedState && clock.elapsed() < limit.count()) socket_.waitForDisconnected(50);
        return socket_.state() != QAbstractSocket::ConnectedState;
    }

private:
    QTcpSocket socket_;
    std::string received_;
};

std::string post(const std::string& path, const std::string& lengthHeader)
{
    // Builds a head only, ending in the blank line. Any body is appended by the caller.
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + lengthHeader + "\r\n\r\n";
}

} // namespace

TEST(RequestLimitsTest, OversizedRequestsAreRefusedFromTheirHeadAlone)
{
    DevServerHarness server;
    // Each case uses a fresh connection and sends only the head, never the declared body. The
    // expected status, followed by a close, shows the server decides from the head alone. The
    // upload case is exactly one byte past kMaxUploadBodyBytes.
    const struct {
        const char* name;
        std::string head;
        int status;
    } cases[] = {
        {"a declared body of 300 MB, not sent", post("/functions/v1/brain", "Content-Length: 300000000"), 413},
        {"a declared upload over its own limit", post("/storage/v1/object/avatars/u/a.jpg", "Content-Length: " + std::to_string(ApiRouter::kMaxUploadBodyBytes + 1)), 413},
        {"a body of no declared length", post("/functions/v1/brain", "Transfer-Encoding: chunked"), 411},
        {"a length that is no number", post("/functions/v1/brain", "Content-Length: 12abc"), 400},
        {"a target over its limit", "GET /rest/v1/commitments?select=" + std::string(17000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"a head over its limit", "GET /health HTTP/1.1\r\nX-Pad: " + std::string(70000, 'a') + "\r\n\r\n", 431},
    };
    for (const auto& c : cases) {
        RawClient client(server);
        client.write(c.head);
        EXPECT_EQ(client.status(), c.status) << c.name;
        EXPECT_TRUE(client.closedWithin(5s)) << c.name;
    }
}

TEST(RequestLimitsTest, EveryRequestOnAKeptConnectionIsCheckedAndAHeadMayArriveInPieces)
{
    DevServerHarness server;
    RawClient client(server);
    // The head is written in three separate flushed writes so that the server probably receives it
    // in pieces, though TCP may still join them.
    client.write("GET /hea");
    client.write("lth HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    client.write("\r\n");
    EXPECT_EQ(client.status(), 200);
    const std::string body = R"({"action":"refresh_context"})";
    client.write(post("/functions/v1/brain", "Content-Length: " + std::to_string(body.size())) + body);
    // A 401 rather than a limit status shows the body passed the gate and reached the function.
    EXPECT_EQ(client.status(), 401) << "a body within its limit reaches the function (which wants a sign-in)";
    client.write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(client.status(), 200);
    client.write(post("/functions/v1/brain", "Content-Length: 300000000"));
    // A fourth request refused shows the gate judges every request on the connection, not only the
    // first.
    EXPECT_EQ(client.status(), 413) << "the fourth request on the connection";
}

TEST(RequestLimitsTest, AConnectionWhoseHeadDoesNotCompleteIsClosed)
{
    DevServerHarness::Options options;
    // slow sends a head without its closing blank line and silent sends nothing. Both must be
    // closed once the 200 ms deadline passes, while prompt is still answered.
    options.headDeadline = 200ms;
    DevServerHarness server(options);
    RawClient slow(server);
    slow.write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    RawClient silent(server);
    RawClient prompt(server);
    prompt.write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(prompt.status(), 200) << "others are answered meanwhile";
    EXPECT_TRUE(slow.closedWithin(5s));
    EXPECT_TRUE(silent.closedWithin(5s));
    EXPECT_EQ(slow.status(100ms), 0) << "closed without an answer";
}

TEST(RequestLimitsTest, JudgesAHeadOnlyOnceItIsComplete)
{
    RequestGate::Limits limits;
    // The limit is 100 bytes only for the decoded path "/big path", and 10 bytes for every other
    // path.
    limits.maxBodyBytes = [](const std::string& path) { return path == "/big path" ? 100u : 10u; };
    EXPECT_EQ(RequestGate::judge("GET /x HTTP/1.1\r\nContent-Len", limits).headBytes, 0u) << "incomplete";
    // The path "/big%20path" decodes to "/big path", so the limit is 100 and a declared 50 passes;
    // the lowercase name and padded value are still read. headBytes covers the head through the
    // blank line: 27 bytes for the request line, 22 for the length field and 2 for the blank line
    // make 51. The trailing body bytes are not counted.
    const auto ok = RequestGate::judge("POST /big%20path HTTP/1.1\r\ncontent-length:  50 \r\n\r\n{\"a\"", limits);
    EXPECT_EQ(ok.status, 0) << "the limit of the decoded path";
    EXPECT_EQ(ok.bodyBytes, 50u);
    EXPECT_EQ(ok.headBytes, 51u);
    // Lines ending in a bare "\n" are accepted, so 11 bytes against the limit of 10 gives 413.
    EXPECT_EQ(RequestGate::judge("POST /x HTTP/1.1\nContent-Length: 11\n\n", limits).status, 413) << "bare line feeds";
    // Two Content-Length fields that disagree make the head malformed.
    EXPECT_EQ(RequestGate::judge("POST /x HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", limits).status, 400);

    // An upgrade needs Connection to carry the token "upgrade" and Upgrade to be websocket, both
    // case-insensitively. The token may be one item of a list or sit in a repeated Connection
    // field. "Upgraded", h2c, or a missing Connection field do not count.
    const struct {
        const char* fields;
        bool upgrade;
    } upgrades[] = {
        {"Connection: Upgrade\r\nUpgrade: websocket\r\n", true},
        {"connection: keep-alive, upgrade\r\nUPGRADE: WebSocket\r\n", true},
        {"Connection: keep-alive\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n", true},
        {"Upgrade: websocket\r\n", false},
        {"Connection: Upgrade\r\nUpgrade: h2c\r\n", false},
        {"Connection: Upgraded\r\nUpgrade: websocket\r\n", false},
    };
    for (const auto& c : upgrades)
        EXPECT_EQ(RequestGate::judge(std::string("GET /ws HTTP/1.1\r\n") + c.fields + "\r\n", limits).upgrade, c.upgrade) << c.fields;
}

TEST(RequestLimitsTest, OnlyAWebSocketUpgradeEndsTheWatchOfAKeptConnection)
{
    DevServerHarness::Options options;
    options.headDeadline = 300ms;
    DevServerHarness server(options);
    RawClient client(server);
    // After an h2c Upgrade field the connection is still watched. The next oversized request is
    // refused, and a later incomplete head on another connection is closed after the 300 ms
    // deadline.
    client.write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: h2c\r\n\r\n");
    EXPECT_EQ(client.status(), 200) << "an upgrade the server does not perform is an ordinary request";
    client.write(post("/functions/v1/brain", "Content-Length: 300000000"));
    EXPECT_EQ(client.status(), 413) << "the next request is still held to its limits";

    RawClient slow(server);
    slow.write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: h2c\r\n\r\n");
    EXPECT_EQ(slow.status(), 200);
    slow.write("GET /health HTTP/1.1\r\n");
    EXPECT_TRUE(slow.closedWithin(5s)) << "and to the deadline for its head";
}

TEST(RequestLimitsTest, AKeptConnectionThatFallsSilentIsClosed)
{
    DevServerHarness::Options options;
    options.idleTimeout = 300ms;
    DevServerHarness server(options);
    RawClient idle(server);
    idle.write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(idle.status(), 200);
    RawClient stalled(server);
    // The body declares 100 bytes but only 10 are sent, so the connection stalls in the middle of
    // its body.
    stalled.write(post("/functions/v1/brain", "Content-Length: 100") + R"({"action":)");
    EXPECT_TRUE(idle.closedWithin(5s)) << "after its request";
    EXPECT_TRUE(stalled.closedWithin(5s)) << "in the middle of a body";
    EXPECT_EQ(stalled.status(100ms), 0) << "closed without an answer";
}

TEST(RequestLimitsTest, AConnectionPastTheCapIsAnsweredAndClosed)
{
    DevServerHarness::Options options;
    // Each kept connection is answered before the next opens, so the server has accepted all three
    // before the fourth arrives.
    options.maxConnections = 3;
    DevServerHarness server(options);
    std::vector<std::unique_ptr<RawClient>> kept;
    for (int i = 0; i < 3; ++i) {
        kept.push_back(std::make_unique<RawClient>(server));
        kept.back()->write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        ASSERT_EQ(kept.back()->status(), 200) << i;
    }
    RawClient turnedAway(server);
    turnedAway.write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(turnedAway.status(), 503);
    EXPECT_TRUE(turnedAway.closedWithin(5s));
    kept.front()->write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(kept.front()->status(), 200) << "the connections kept are served on";

    // A closed connection makes room again, once the server has seen it go.
    kept.pop_back();
    int status = 0;
    for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        RawClient later(server);
        later.write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        status = later.status();
    }
    EXPECT_EQ(status, 200);
}
