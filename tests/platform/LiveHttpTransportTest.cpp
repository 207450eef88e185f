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

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class LiveHttpTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.route("/echo", [](const QHttpServerRequest& request) {
            QHttpServerResponse response("application/json", request.body(), QHttpServerResponse::StatusCode::Created);
            response.setHeader("X-Method", request.value("X-Test"));
            return response;
        });
        server.route("/missing", [] { return QHttpServerResponse("nope", QHttpServerResponse::StatusCode::NotFound); });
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
    EXPECT_EQ(created->value().header("x-method"), "hello");
    ASSERT_TRUE(missing && missing->ok());
    EXPECT_EQ(missing->value().status, 404);
}

TEST_F(LiveHttpTransportTest, CompletesLaterWithAnErrorForABadUrlOrAnUnansweredRequest)
{
    QTcpServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    std::vector<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held.push_back(silent.nextPendingConnection()); });

    std::optional<HttpResult> bad, slow;
    http.send(HttpRequest{"GET", "not a url"}, [&](HttpResult r) { bad = std::move(r); });
    EXPECT_FALSE(bad.has_value()); // never inside send()
    HttpRequest request{"GET", "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/"};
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
    spinUntil([&] { return !events.empty() && events.back() != "head 201"; });
    EXPECT_EQ(events, (std::vector<std::string>{"head 201", "done"}));
    EXPECT_EQ(body, "streamed");
}
