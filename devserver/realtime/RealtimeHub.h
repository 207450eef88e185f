#pragma once

#include "Json.h"
#include "db/RowChange.h"
#include "platform/Clock.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

class Authenticator;
class Database;
class QWebSocket;
class RealtimeConnection;

// The realtime channel at /realtime/v1/websocket. A join is checked at once
// (the access token, and that neither the topic nor a filter names another
// user); afterwards each committed insert, update and delete of the user's
// rows in commitments, day_dumps, remote_actions and sessions goes to that
// user's subscriptions only, one frame per row, in commit order. A socket
// silent for 60 s is closed, and so is one whose join token has expired,
// whose sign-in was revoked or whose user was deleted (phx_close first, so
// the client joins again). A message over kMaxMessageBytes closes its
// socket before it is read whole. Every change is checked against the
// receiving channel's sign-in as it goes out, so a revoked one gets nothing
// more even before the sweep closes it. A socket holds at most
// kMaxChannelsPerSocket channels and a user kMaxChannelsPerUser over all
// sockets; a socket that leaves more than kMaxUnsentBytes unread is dropped,
// and one whose close the other end does not answer within kCloseGrace is
// let go.
class RealtimeHub : public QObject {
public:
    static constexpr std::chrono::seconds kIdleLimit{60};
    static constexpr std::chrono::seconds kCloseGrace{5};
    static constexpr qint64 kMaxMessageBytes = 256 * 1024;
    static constexpr std::size_t kMaxChannelsPerSocket = 8;
    static constexpr std::size_t kMaxChannelsPerUser = 32;
    static constexpr qint64 kMaxUnsentBytes = 8 * 1024 * 1024;

    RealtimeHub(Database& db, const Clock& clock, const Authenticator& auth);
    ~RealtimeHub() override;

    void accept(std::unique_ptr<QWebSocket> socket);
    void publish(const std::vector<RowChange>& changes);
    void closeUser(const std::string& userId);
    size_t openConnections() const;

    // For connections: token checks and the next subscription id.
    const Authenticator& auth() const { return auth_; }
    std::int64_t nowMs() const;
    int nextSubscriptionId() { return ++lastSubscriptionId_; }
    // The channels the user has joined, over every open socket.
    std::size_t channelsOf(const std::string& userId) const;
    void forget(RealtimeConnection* connection);

private:
    void sweep();
    Json record(const RowChange& change);

    Database& db_;
    const Clock& clock_;
    const Authenticator& auth_;
    std::vector<std::unique_ptr<RealtimeConnection>> connections_;
    int lastSubscriptionId_ = 0;
    // Owned here, so destroying the hub stops it; its callback may use `this`.
    QTimer sweepTimer_;
};
