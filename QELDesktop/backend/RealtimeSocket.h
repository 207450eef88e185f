#pragma once

#include "backend/BackendConfig.h"
#include "backend/TokenProvider.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"
#include "platform/WebSocketTransport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// Keeps one realtime channel open while a user is signed in: a web socket
// speaking the Phoenix channel protocol (1.0.0) that joins one channel for
// the changes of the user's rows in `tables`, heartbeats every 25 s, and
// reconnects by itself after any failure with a randomised doubling
// back-off.
//
// Main thread. onRecord and onRejoin are posted to the main queue, never
// called from inside a socket callback. Each connection is tagged with a
// generation, so what a replaced or torn-down connection reports later is
// ignored. Owned through a shared_ptr: token callbacks hold it weakly.
class RealtimeSocket : public std::enable_shared_from_this<RealtimeSocket> {
public:
    // 64 random bits per call.
    using RandomSource = std::function<std::uint64_t()>;
    using TokenProvider = ::TokenProvider;

    static constexpr Seconds kHeartbeat{25.0};

    RealtimeSocket(BackendConfig config, std::vector<std::string> tables, WebSocketTransport& transport, MainQueue& queue, RandomSource random);
    ~RealtimeSocket();

    TokenProvider tokenProvider;
    std::function<std::optional<std::string>()> userIdProvider;
    // Every changed row: its table and the whole row.
    std::function<void(const std::string& table, const nlohmann::json& record)> onRecord;
    // Every join the server accepted.
    std::function<void()> onRejoin;

    // Resets the back-off and opens a fresh connection, replacing any.
    void start();
    // Closes the connection; nothing connects again until start().
    void stop();

    // The random source of the system (OpenSSL's, else the kernel's).
    static std::uint64_t systemRandom();

private:
    void openConnection();
    void connect(const std::string& userId, const std::string& token);
    void opened(std::uint64_t generation, const std::string& userId, const std::string& token);
    void handle(std::uint64_t generation, const std::string& text);
    void closed(std::uint64_t generation);
    void heartbeatTick();
    void sendJoin(const std::string& userId, const std::string& token);
    void send(const nlohmann::json& frame);
    void scheduleReconnect();
    void signOfLife();
    void teardown();

    BackendConfig config_;
    std::vector<std::string> tables_;
    WebSocketTransport& transport_;
    MainQueue& queue_;
    RandomSource random_;

    std::unique_ptr<WebSocketConnection> connection_;
    bool open_ = false;
    std::uint64_t generation_ = 0; // of the current connection, or of the next token answer
    std::uint64_t ref_ = 0;        // grows for the life of the object
    bool stopped_ = true;
    double backoff_ = 1.0; // seconds
    int attempts_ = 0;
    int unansweredBeats_ = 0;
    std::optional<std::string> pendingJoinRef_;
    std::string topic_;

    // Members, so destroying the socket cancels them; their work may use `this`.
    TimerHandle heartbeatTimer_;
    TimerHandle reconnectTimer_;
};
