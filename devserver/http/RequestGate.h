#pragma once

#include <QTcpServer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The listening socket of the HTTP server, watching every request head on
// every connection before the server reads it: a head that does not arrive
// within the deadline closes its connection; a target, a head or a declared
// body over its limit, and a body of no declared length, is refused at once
// (414, 431, 413, 411) and the connection closed, so no request costs more
// than its limits however much a client sends. Watches each socket's bytes
// before the server's own reader sees them (it connects first); a web-socket
// upgrade ends the watch. Runs on the server's thread.
class RequestGate final : public QTcpServer {
public:
    struct Limits {
        // Room for an "in" list of the most items a query may hold.
        std::size_t maxTargetBytes = 16 * 1024;
        std::size_t maxHeadBytes = 64 * 1024;
        std::chrono::milliseconds headDeadline{5000};
        // The largest body a request to this (decoded) path may carry.
        std::function<std::size_t(const std::string& path)> maxBodyBytes;
    };

    // What a head, complete or not yet, asks for. `status` is the refusal,
    // 0 for none; `headBytes` is 0 while the head is incomplete.
    struct Verdict {
        int status = 0;
        std::string message;
        std::size_t headBytes = 0;
        std::uint64_t bodyBytes = 0;
        bool upgrade = false;
    };
    static Verdict judge(std::string_view received, const Limits& limits);

    explicit RequestGate(Limits limits, QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    Limits limits_;
};
