/*
 * Runs the local backend on a Qt thread of its own for the harness's lifetime. Every creation and
 * destruction of the server is marshalled onto that thread with a blocking queued call, so the
 * test thread waits until it has happened and can then read port, key and URL. The port found on
 * the first start is reused by every later start.
 */
#include "DevServerHarness.h"

#include "DevServer.h"
#include "auth/CodeMailbox.h"
#include "auth/Crypto.h"

#include <QMetaObject>
#include <stdexcept>

DevServerHarness::DevServerHarness() : DevServerHarness(Options{}) {}

DevServerHarness::DevServerHarness(Options options) : options_(std::move(options)), dataDir_(folder_ / "data")
{
    // Made once in the constructor, so the admin key stays the same across restarts.
    adminKey_ = Crypto::base64Url(Crypto::randomBytes(32));
    context_ = new QObject;
    context_->moveToThread(&thread_);
    // The context object is deleted on its own thread once the thread ends, after the destructor's
    // stop has already dropped the server.
    QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_.start();
    start();
}

DevServerHarness::~DevServerHarness()
{
    stop();
    thread_.quit();
    thread_.wait();
}

void DevServerHarness::start()
{
    DevServerSettings settings;
    settings.port = port_; // 0 the first time: a free port; the same one on restart
    settings.dataDir = dataDir_;
    settings.adminKey = adminKey_;
    settings.idTokenIssuer = options_.idTokenIssuer;
    settings.idTokenSecret = options_.idTokenSecret;
    settings.headDeadline = options_.headDeadline;
    settings.idleTimeout = options_.idleTimeout;
    settings.maxConnections = options_.maxConnections;
    settings.speechModel = options_.speechModel;
    std::string failure;
    QMetaObject::invokeMethod(
        context_,
        [&] {
            try {
                server_ = std::make_unique<DevServer>(settings, clock_);
                // Keeping the port that listen returns is what makes a restart come back on the
                // same port.
                port_ = server_->listen();
                publishableKey_ = server_->publishableKey();
                url_ = server_->apiUrl();
            } catch (const std::exception& error) {
                failure = error.what();
            }
        },
        Qt::BlockingQueuedConnection);
    // Errors are caught on the server thread and carried back in a string, then rethrown here on
    // the test thread.
    if (!failure.empty()) throw std::runtime_error("the local backend did not start: " + failure);
    if (port_ == 0) throw std::runtime_error("the local backend found no port");
}

void DevServerHarness::stop()
{
    // The server is reset on the thread that created it; the blocking call means it is gone before
    // stop returns.
    QMetaObject::invokeMethod(context_, [&] { server_.reset(); }, Qt::BlockingQueuedConnection);
}

void DevServerHarness::restart()
{
    stop();
    start();
}

std::string DevServerHarness::realtimeUrl() const
{
    return "ws://127.0.0.1:" + std::to_string(port_) + "/realtime/v1/websocket?apikey=" + publishableKey_ + "&vsn=1.0.0";
}

std::filesystem::path DevServerHarness::codesFile() const { return dataDir_ / "one-time-codes.txt"; }

std::optional<std::string> DevServerHarness::latestCode(const std::string& email) const { return CodeMailbox::latestCode(codesFile(), email); }
