/*
 * Runs the client over the real HTTP transport against sockets on the loopback host, to test
 * signOffPresence. That call blocks its caller until an answer arrives or the time bound runs out.
 * One test points it at a server that never answers and expects false within the bound. The other
 * answers from a second thread while the main thread is blocked. It expects true and checks the
 * request line, the Prefer header and the left_at field of the request that was sent.
 */
#include "TestMainQueue.h"
#include "backend/SupabaseClient.h"
#include "platform/LiveHttpTransport.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// An HTTP server on a thread of its own, since the main thread blocks
// while the sign-off waits. It answers every request with 201.
class AnsweringServer final : public QThread {
public:
    // Blocks until run has bound the server to a free port and sent that port back through the
    // promise.
    quint16 startListening()
    {
        start();
        return port_.get_future().get();
    }
    std::string firstRequest()
    {
        std::lock_guard lock(mutex_);
        return request_;
    }

protected:
    // The server is created inside the thread, so its signals are handled by this thread's event
    // loop, exec. The main thread's loop is blocked by the sign-off.
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            QTcpSocket* socket = server.nextPendingConnection();
            auto received = std::make_shared<QByteArray>();
            // Bytes are gathered per connection in a shared buffer, since a request can arrive in
            // several reads. Nothing is answered until the header end and the declared body length
            // have both arrived. Only the first complete request is kept.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                received->append(socket->readAll());
                const auto headerEnd = received->indexOf("\r\n\r\n");
                if (headerEnd < 0) return;
                const auto lengthAt = received->toLower().indexOf("content-length:");
                // 15 is the length of "content-length:". The value between it and the next line
                // break is trimmed and read as a number, and a missing header counts as a
                // zero-length body.
                const int length = lengthAt < 0 ? 0 : received->mid(lengthAt + 15, received->indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toInt();
                if (received->size() < headerEnd + 4 + length) return;
                {
                    std::lock_guard lock(mutex_);
                    if (request_.empty()) request_ = received->toStdString();
                }
                socket->write("HTTP/1.1 201 Created\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        });
        port_.set_value(server.serverPort());
        exec();
    }

private:
    std::promise<quint16> port_;
    std::mutex mutex_;
    std::string request_;
};

class SignOffLiveTest : public ::testing::Test {
protected:
    std::shared_ptr<SupabaseClient> clientFor(quint16 port)
    {
        return std::make_shared<SupabaseClient>(BackendConfig{"http://127.0.0.1:" + std::to_string(port), "pk"}, http, queue, queue.clock());
    }

    TestMainQueue queue;
    LiveHttpTransport http;
};

} // namespace

TEST_F(SignOffLiveTest, GivesUpWithinItsBoundAgainstASilentServer)
{
    QTcpServer silent; // takes connections (the system does) and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    auto supa = clientFor(silent.serverPort());

    const auto started = std::chrono::steady_clock::now();
    const bool signedOff = supa->signOffPresence("u1", "mac", "token", 2s);
    const auto waited = std::chrono::steady_clock::now() - started;

    EXPECT_FALSE(signedOff);
    EXPECT_LT(waited, 2.5s + 0.4s); // the bound, plus room for a busy machine
}

TEST_F(SignOffLiveTest, ReturnsTrueWhenTheServerAnswersWhileTheMainLoopIsBlocked)
{
    AnsweringServer server;
    auto supa = clientFor(server.startListening());

    // The thread is stopped and joined before the recorded request is read, so run's event loop is
    // no longer handling the socket.
    const bool signedOff = supa->signOffPresence("u1", "mac", "token", 2s);
    server.quit();
    server.wait();

    EXPECT_TRUE(signedOff);
    const std::string request = server.firstRequest();
    EXPECT_EQ(request.rfind("POST /rest/v1/device_presence HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("Prefer: resolution=merge-duplicates,return=minimal"), std::string::npos);
    EXPECT_NE(request.find("\"left_at\""), std::string::npos);
}
