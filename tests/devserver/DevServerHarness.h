#pragma once

#include "SkewedClock.h"
#include "TempFolder.h"

#include <QThread>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class DevServer;

// A local backend for one test: started in-process on a thread of its own
// (so a client under test may block its own thread), on a free loopback
// port, with a fresh data folder and the test-only controls on. Tells the
// test where to reach it, the key to send and where e-mail codes go.
// Destroying it stops the server and removes the folder.
class DevServerHarness {
public:
    struct Options {
        std::string idTokenIssuer; // with idTokenSecret: identity-token sign-in on
        std::string idTokenSecret;
        std::chrono::milliseconds headDeadline{5000}; // for a request head to arrive
        std::chrono::milliseconds idleTimeout{60'000}; // for a kept-open connection to say something
        std::size_t maxConnections = 512;
        std::optional<std::filesystem::path> speechModel; // none: the installed one
    };

    DevServerHarness();
    explicit DevServerHarness(Options options);
    ~DevServerHarness();
    DevServerHarness(const DevServerHarness&) = delete;
    DevServerHarness& operator=(const DevServerHarness&) = delete;

    const std::string& url() const { return url_; } // "http://127.0.0.1:<port>"
    std::string realtimeUrl() const;                 // with the key and protocol version
    const std::string& publishableKey() const { return publishableKey_; }
    const std::string& adminKey() const { return adminKey_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    std::filesystem::path codesFile() const;
    std::optional<std::string> latestCode(const std::string& email) const;

    // Moves the server's clock (not the test's) forward.
    void advanceClock(std::chrono::milliseconds by) { clock_.advance(by); }
    // Stops the server and starts it again on the same data folder and port.
    void restart();
    // The two halves of a restart, for a test that needs the backend gone
    // for a while; the data folder stays.
    void stop();
    void start();

private:

    Options options_;
    TempFolder folder_;
    std::filesystem::path dataDir_;
    SkewedClock clock_;
    QThread thread_;
    QObject* context_ = nullptr; // lives on thread_
    std::unique_ptr<DevServer> server_;
    quint16 port_ = 0;
    std::string url_;
    std::string publishableKey_;
    std::string adminKey_;
};
