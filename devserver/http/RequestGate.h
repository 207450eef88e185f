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
// than its limits however much a client sends. A kept-open connection on
// which nothing arrives for the idle timeout (between requests, or in the
// middle of a body) is closed, and a connection past the most the server
// keeps open is answered 503 and closed. Watches each socket's bytes before
// the server's own reader sees them (it connects first); only a web-socket
// upgrade ("Connection: Upgrade" with "Upgrade: websocket") ends the watch.
// Runs on the server's thread.
class RequestGate final : public QTcpServer {
public:
    struct Limits {
        // Room for an "in" list of the most items a query may hold.
        std::size_t maxTargetBytes = 16 * 1024;
        std::size_t maxHeadBytes = 64 * 1024;
        std::chrono::milliseconds headDeadline{5000};
        std::chrono::milliseconds idleTimeout{60'000};
        // Well inside the usual limit of 1,024 open files, which the
        // database, the log and the web sockets share.
        std::size_t maxConnections = 512;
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
    // Whether a request's "Connection" and "Upgrade" values (empty when
    // absent) ask for a web socket: the one upgrade the server performs.
    static bool isWebSocketUpgrade(std::string_view connection, std::string_view upgrade);

    explicit RequestGate(Limits limits, QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    // Refusals being answered past the cap; beyond this many more, a new
    // connection is closed unanswered, so a flood cannot use up the files.
    static constexpr std::size_t kMaxRefusing = 64;

    Limits limits_;
    std::size_t open_ = 0;
    std::size_t refusing_ = 0;
};
