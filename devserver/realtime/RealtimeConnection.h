#pragma once

#include "Json.h"

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWebSocket;
class RealtimeHub;

// One realtime web socket speaking the Phoenix protocol 1.0.0: joins of
// topics with postgres_changes subscriptions, heartbeats, leaves. Lives on
// the server's thread; the hub owns it and checks tokens and delivers row
// changes through it.
class RealtimeConnection : public QObject {
public:
    struct Subscription {
        int id = 0;
        std::string table;
        std::string event; // "*", "INSERT", "UPDATE" or "DELETE"
    };
    struct Channel {
        std::string topic;
        std::string joinRef;
        std::string userId;
        std::string accessToken;      // the join token, checked again while the channel lives
        std::vector<Subscription> subscriptions;
    };

    RealtimeConnection(RealtimeHub& hub, std::unique_ptr<QWebSocket> socket, std::int64_t nowMs);
    ~RealtimeConnection() override;

    // Sends the frame; a socket whose unsent bytes pass the hub's bound
    // (a reader that does not keep up) is dropped at once.
    void send(const Json& frame);
    // Sends phx_close for every channel, then closes the socket.
    void closeAll(const std::string& reason);
    // Drops the socket without a goodbye: its unsent bytes go with it.
    void drop();
    bool isOpen() const;
    // Since when a close has been waiting for the other end; none while open.
    std::optional<std::int64_t> closingSinceMs() const { return closingSinceMs_; }

    std::vector<Channel>& channels() { return channels_; }
    std::int64_t lastHeardMs() const { return lastHeardMs_; }

private:
    void onText(const QString& text);
    void join(const Json& frame);
    void reply(const Json& frame, const std::string& status, const Json& response);

    RealtimeHub& hub_;
    std::unique_ptr<QWebSocket> socket_;
    std::int64_t lastHeardMs_;
    void startClosing();

    std::vector<Channel> channels_;
    std::optional<std::int64_t> closingSinceMs_;
};
