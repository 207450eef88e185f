/*
 * Wraps one accepted web socket. Each incoming message, text or binary read as UTF-8, is parsed as
 * a JSON frame and handled as a join, a leave or an acknowledged ref, and the channels joined so
 * far are kept here for the hub to deliver through. The hub owns the connection and supplies the
 * clock, token checks, subscription ids and per-user channel counts; forget tells it when the
 * socket disconnects or is dropped. Ending has two steps: closeAll or a refused join sends a close
 * and stamps closingSinceMs_, while drop aborts at once. From either moment isOpen is false, so
 * every later send is skipped.
 */
#include "realtime/RealtimeConnection.h"

#include "JsonRead.h"
#include "auth/Authenticator.h"
#include "realtime/RealtimeHub.h"
#include "rest/TableCatalog.h"

#include <QWebSocket>
#include <algorithm>
#include <set>
#include <utility>
#include <variant>

namespace {

// Keeps empty pieces: "a::b" gives a, an empty piece and b; text without the separator gives one
// piece holding all of it, and an empty string gives one empty piece.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Only these event names make a subscription; join skips an entry with any other name rather than
// refusing the join.
bool isKnownEvent(const std::string& event) { return event == "*" || event == "INSERT" || event == "UPDATE" || event == "DELETE"; }

} // namespace

// lastHeardMs_ starts at accept time, so a socket that never sends anything still meets the hub's
// idle limit.
RealtimeConnection::RealtimeConnection(RealtimeHub& hub, std::unique_ptr<QWebSocket> socket, std::int64_t nowMs)
    : hub_(hub), socket_(std::move(socket)), lastHeardMs_(nowMs)
{
    connect(socket_.get(), &QWebSocket::textMessageReceived, this, &RealtimeConnection::onText);
    connect(socket_.get(), &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& bytes) { onText(QString::fromUtf8(bytes)); });
    // The hub only schedules the erase, so this connection outlives the signal that reports its
    // disconnect.
    connect(socket_.get(), &QWebSocket::disconnected, this, [this] { hub_.forget(this); });
}

RealtimeConnection::~RealtimeConnection()
{
    if (!socket_) return;
    // The signals are cut first because abort can report the disconnect, which would call back
    // into this half-destroyed object and forget it a second time.
    socket_->disconnect(this);
    socket_->abort();
}

// This turns false as soon as a close has begun, even while the socket is still connected during
// the grace period, so nothing more goes out after the goodbye.
bool RealtimeConnection::isOpen() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState && !closingSinceMs_; }

void RealtimeConnection::startClosing()
{
    // Only the first call stamps the time, so the hub's grace is measured from the earliest close.
    if (!closingSinceMs_) closingSinceMs_ = hub_.nowMs();
}

void RealtimeConnection::send(const Json& frame)
{
    if (!isOpen()) return;
    // The dump is compact, and invalid UTF-8 inside strings is replaced instead of raising an
    // exception.
    socket_->sendTextMessage(QString::fromStdString(frame.dump(-1, ' ', false, Json::error_handler_t::replace)));
    if (socket_->bytesToWrite() <= RealtimeHub::kMaxUnsentBytes) return;
    // Hand the system what the other end's window takes; what stays is
    // what that end has left unread.
    socket_->flush();
    // With the bound at 8 MiB, a flush that still leaves 8.5 MiB unsent drops the socket; one that
    // gets it down to exactly 8 MiB keeps it.
    if (socket_->bytesToWrite() > RealtimeHub::kMaxUnsentBytes) drop();
}

void RealtimeConnection::closeAll(const std::string& reason)
{
    // A socket that is already closing or dropped gets nothing, so a second closeAll does nothing.
    if (!isOpen()) return;
    // Taken first: a send may drop the socket, which empties the list.
    const std::vector<Channel> closing = std::exchange(channels_, {});
    for (const auto& channel : closing) {
        // Both ref fields carry the channel's join ref, so the client can tie the close to the
        // join it made.
        send(Json{{"topic", channel.topic}, {"event", "phx_close"}, {"payload", Json{{"reason", reason}}}, {"ref", channel.joinRef},
            {"join_ref", channel.joinRef}});
    }
    if (!isOpen()) return; // dropped while saying goodbye
    startClosing();
    // The socket now waits for the other end's close; the hub's sweep drops it if that close does
    // not arrive within the grace.
    socket_->close(QWebSocketProtocol::CloseCodeNormal, QString::fromStdString(reason));
}

void RealtimeConnection::drop()
{
    if (!socket_) return;
    // The channels are emptied first so the hub's loops stop matching this connection at once;
    // abort then discards whatever was still queued.
    channels_.clear();
    startClosing();
    socket_->abort();
    hub_.forget(this);
}

void RealtimeConnection::reply(const Json& frame, const std::string& status, const Json& response)
{
    // A frame without a topic is answered on phoenix, and one without a ref gets a null ref;
    // join_ref is echoed only when the client sent one.
    Json out{{"topic", frame.value("topic", Json("phoenix"))}, {"event", "phx_reply"}, {"payload", Json{{"status", status}, {"response", response}}},
        {"ref", frame.value("ref", Json())}};
    if (frame.contains("join_ref")) out["join_ref"] = frame["join_ref"];
    send(out);
}

void RealtimeConnection::onText(const QString& text)
{
    // Any message counts as hearing from the client, even one that does not parse or is ignored.
    lastHeardMs_ = hub_.nowMs();
    const Json frame = JsonRead::parseOutside(text.toStdString());
    const auto event = JsonRead::string(frame, "event");
    if (!event) return; // not a frame of the protocol
    if (*event == "phx_join") {
        join(frame);
    } else if (*event == "phx_leave") {
        const std::string topic = JsonRead::string(frame, "topic").value_or("");
        // A leave of an unknown or missing topic removes nothing but is still answered ok.
        std::erase_if(channels_, [&](const Channel& c) { return c.topic == topic; });
        reply(frame, "ok", Json::object());
    } else if (frame.contains("ref") && !frame["ref"].is_null()) {
        reply(frame, "ok", Json::object()); // heartbeats, and events this server does not act on
    }
}

void RealtimeConnection::join(const Json& frame)
{
    // A refused join ends the whole socket with a policy-violation close, taking any other
    // channels on it along without a phx_close for each.
    auto refuse = [&](const std::string& reason) {
        reply(frame, "error", Json{{"reason", reason}});
        // The error reply itself may have dropped a slow socket.
        if (!isOpen()) return;
        startClosing();
        socket_->close(QWebSocketProtocol::CloseCodePolicyViolated, QString::fromStdString(reason));
    };
    const std::string topic = JsonRead::string(frame, "topic").value_or("");
    if (topic.rfind("realtime:", 0) != 0) return refuse("invalid topic");
    const Json payload = frame.value("payload", Json::object());
    auto verified = hub_.auth().verify(JsonRead::string(payload, "access_token").value_or(""));
    if (!std::holds_alternative<Caller>(verified)) return refuse("unauthorized");
    const Caller caller = std::get<Caller>(std::move(verified));
    // "realtime:<app>:<user id>:<tables>": the user named must be the token's.
    const auto parts = split(topic, ':');
    // For realtime:app:u1:commitments, parts[2] is u1 and must equal the token's user; a topic
    // with fewer than three parts has no user part and passes this check.
    if (parts.size() >= 3 && parts[2] != caller.userId) return refuse("unauthorized");

    // A join of a topic already joined replaces it; a new one must find room
    // on this socket and among the user's channels on every socket.
    const bool rejoin = std::any_of(channels_.begin(), channels_.end(), [&](const Channel& c) { return c.topic == topic; });
    // A rejoin is exempt because it replaces its old channel. With the user already at 32 channels
    // over all open sockets, any new topic is turned away here; unlike refuse, this reply leaves
    // the socket open.
    if (!rejoin && (channels_.size() >= RealtimeHub::kMaxChannelsPerSocket || hub_.channelsOf(caller.userId) >= RealtimeHub::kMaxChannelsPerUser))
        return reply(frame, "error", Json{{"reason", "too many channels"}});

    // Uses join_ref if sent, else ref, else an empty string.
    const std::string joinRef = JsonRead::string(frame, "join_ref").value_or(JsonRead::string(frame, "ref").value_or(""));
    // The token is stored with the channel so the hub can verify it again on every publish and
    // sweep.
    Channel channel{topic, joinRef, caller.userId, caller.accessToken, {}};
    Json accepted = Json::array();
    std::set<std::pair<std::string, std::string>> subscribed; // a table and event asked for twice is one subscription
    const Json* config = JsonRead::object(payload, "config");
    const Json* changes = config ? JsonRead::array(*config, "postgres_changes") : nullptr;
    // Without config or postgres_changes, the channel is joined with no subscriptions and receives
    // no changes.
    for (const auto& wanted : changes ? *changes : Json::array()) {
        const std::string table = JsonRead::string(wanted, "table").value_or("");
        const std::string event = JsonRead::string(wanted, "event").value_or("*");
        const auto filter = JsonRead::string(wanted, "filter");
        // The filters carry no authority: only the token's user is ever
        // delivered, and a filter naming anyone else is refused.
        if (filter && *filter != "user_id=eq." + caller.userId) return refuse("unauthorized");
        // The filter is checked before the table, so a foreign filter refuses the join even for a
        // table that would have been skipped.
        const TableSpec* def = TableCatalog::find(table);
        // Unknown tables, tables not marked realtime, unknown events and repeats of a table and
        // event pair are skipped silently and left out of the accepted list.
        if (!def || !def->realtime || !isKnownEvent(event) || !subscribed.emplace(table, event).second) continue;
        Subscription subscription{hub_.nextSubscriptionId(), table, event};
        channel.subscriptions.push_back(subscription);
        // The client matches the ids in each postgres_changes frame against these entries.
        Json entry{{"id", subscription.id}, {"event", event}, {"schema", "public"}, {"table", table}};
        if (filter) entry["filter"] = *filter;
        accepted.push_back(entry);
    }
    // An earlier channel of the same topic is removed with its subscriptions; their ids are not
    // reused.
    std::erase_if(channels_, [&](const Channel& c) { return c.topic == topic; });
    channels_.push_back(std::move(channel));
    reply(frame, "ok", Json{{"postgres_changes", accepted}});
}
