/*
 * Owns every realtime connection and fans committed row changes out to them. accept wraps each
 * socket. publish re-reads each inserted or updated row and sends one postgres_changes frame per
 * row to each open channel of that row's user whose subscriptions match, checking the channel's
 * token first. A one-second sweep drops sockets whose close went unanswered and closes those with
 * a refused token or too long a silence. Connections report their own end through forget, which
 * erases them later from the event loop.
 */
#include "realtime/RealtimeHub.h"

#include "WireTime.h"
#include "auth/Authenticator.h"
#include "db/Database.h"
#include "realtime/RealtimeConnection.h"
#include "rest/RestSql.h"
#include "rest/RowRenderer.h"
#include "rest/TableCatalog.h"

#include <QWebSocket>
#include <optional>
#include <unordered_map>
#include <variant>

using namespace std::chrono_literals;

namespace {

// Any problem other than expiry is reported to the client as a revoked token.
const char* closeReason(Authenticator::Problem problem) { return problem == Authenticator::Problem::expired ? "token expired" : "token revoked"; }

} // namespace

RealtimeHub::RealtimeHub(Database& db, const Clock& clock, const Authenticator& auth) : db_(db), clock_(clock), auth_(auth)
{
    connect(&sweepTimer_, &QTimer::timeout, this, &RealtimeHub::sweep);
    // The sweep ticks every second, so the idle and close-grace limits are enforced to within
    // about a second.
    sweepTimer_.start(1s);
}

RealtimeHub::~RealtimeHub() = default;

std::int64_t RealtimeHub::nowMs() const { return WireTime::ms(clock_.now()); }

void RealtimeHub::accept(std::unique_ptr<QWebSocket> socket)
{
    socket->setParent(nullptr); // owned here alone, whatever the server it came from does
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    connections_.push_back(std::make_unique<RealtimeConnection>(*this, std::move(socket), nowMs()));
}

size_t RealtimeHub::openConnections() const
{
    // Sockets that are closing or dropped are not counted.
    return static_cast<size_t>(std::count_if(connections_.begin(), connections_.end(), [](const auto& c) { return c->isOpen(); }));
}

std::size_t RealtimeHub::channelsOf(const std::string& userId) const
{
    std::size_t count = 0;
    for (const auto& connection : connections_) {
        // Closing sockets do not count against the per-user channel limit.
        if (!connection->isOpen()) continue;
        for (const auto& channel : connection->channels()) count += channel.userId == userId ? 1 : 0;
    }
    return count;
}

void RealtimeHub::forget(RealtimeConnection* connection)
{
    // Later, so a connection is never destroyed inside its own signal.
    QTimer::singleShot(0, this, [this, connection] {
        // Erasing destroys the connection through its unique_ptr; a second forget of the same
        // pointer finds nothing to erase.
        std::erase_if(connections_, [&](const auto& c) { return c.get() == connection; });
    });
}

Json RealtimeHub::record(const RowChange& change)
{
    const TableSpec* table = TableCatalog::find(change.table);
    if (!table) return nullptr;
    const RowRenderer renderer(*table, {});
    // The row is read again by id and owner, so a change is sent as the row stands now; the result
    // is null when the table is unknown or the row is gone.
    auto statement = db_.prepare("SELECT " + renderer.columnList() + " FROM " + RestSql::quoted(table->name) + " WHERE id = ? AND user_id = ?");
    statement.bindAll({change.id, change.userId});
    return statement.step() ? renderer.render(statement) : Json(nullptr);
}

void RealtimeHub::publish(const std::vector<RowChange>& changes)
{
    // One commit time is shared by every change in the batch.
    const std::string committedAt = WireTime::iso(nowMs());
    // Each sign-in is checked once per commit, however many rows it carries.
    std::unordered_map<std::string, std::optional<Authenticator::Problem>> checked;
    const auto problemOf = [&](const std::string& accessToken) {
        auto it = checked.find(accessToken);
        if (it == checked.end()) {
            auto verified = auth_.verify(accessToken);
            const auto* refused = std::get_if<Authenticator::Problem>(&verified);
            // nullopt records a token that verified; the cache lives for this call only, so the
            // next commit checks again.
            it = checked.emplace(accessToken, refused ? std::optional(*refused) : std::nullopt).first;
        }
        return it->second;
    };
    for (const auto& change : changes) {
        // Any kind other than insert and update is sent as DELETE.
        const char* type = change.kind == RowChange::Kind::insert ? "INSERT" : change.kind == RowChange::Kind::update ? "UPDATE" : "DELETE";
        Json data{{"schema", "public"}, {"table", change.table}, {"type", type}, {"commit_timestamp", committedAt}};
        if (change.kind != RowChange::Kind::remove) {
            Json row = record(change);
            if (row.is_null()) continue; // gone again before it could be sent
            data["record"] = std::move(row);
        }
        // Every type carries only the id in old_record; a delete carries nothing else of the row.
        data["old_record"] = Json{{"id", change.id}};
        data["columns"] = Json::array();
        data["errors"] = nullptr;
        for (const auto& connection : connections_) {
            // By index, and only while open: closing or dropping the socket
            // empties its channels under this loop.
            const auto& channels = connection->channels();
            for (std::size_t i = 0; i < channels.size() && connection->isOpen(); ++i) {
                const auto& channel = channels[i];
                if (channel.userId != change.userId) continue;
                // The first channel with a refused token closes the whole socket, and the loop
                // stops because that socket's channels are gone.
                if (const auto problem = problemOf(channel.accessToken)) {
                    connection->closeAll(closeReason(*problem));
                    break;
                }
                Json ids = Json::array();
                for (const auto& subscription : channel.subscriptions) {
                    // Each subscription on this table whose event is * or the exact type adds its
                    // id, and all of those ids share one frame.
                    if (subscription.table == change.table && (subscription.event == "*" || subscription.event == type)) ids.push_back(subscription.id);
                }
                if (ids.empty()) continue;
                // A null ref marks a push from the server rather than a reply.
                connection->send(Json{{"topic", channel.topic}, {"event", "postgres_changes"}, {"payload", Json{{"ids", ids}, {"data", data}}}, {"ref", nullptr}});
            }
        }
    }
}

// Any socket holding a channel of this user is closed whole, with a phx_close for every channel on
// it, whichever user that channel belongs to.
void RealtimeHub::closeUser(const std::string& userId)
{
    for (const auto& connection : connections_) {
        const auto& channels = connection->channels();
        if (std::any_of(channels.begin(), channels.end(), [&](const auto& c) { return c.userId == userId; })) connection->closeAll("user deleted");
    }
}

void RealtimeHub::sweep()
{
    const std::int64_t now = nowMs();
    // forget only erases later, so a drop inside this loop does not disturb the vector being
    // walked.
    for (const auto& connection : connections_) {
        // With a grace of 5 s, a close begun at 10000 ms is dropped at 15001 ms because 5001 >
        // 5000; at 15000 ms it waits one more tick.
        if (const auto since = connection->closingSinceMs(); since && now - *since > std::chrono::milliseconds(kCloseGrace).count()) {
            connection->drop(); // the other end never answered the close
            continue;
        }
        if (!connection->isOpen()) continue;
        std::optional<Authenticator::Problem> problem;
        for (const auto& channel : connection->channels()) {
            auto verified = auth_.verify(channel.accessToken);
            // Every channel is verified; when several fail, the last failure's problem names the
            // close.
            if (auto* refused = std::get_if<Authenticator::Problem>(&verified)) problem = *refused;
        }
        if (problem) {
            connection->closeAll(closeReason(*problem));
        } else if (now - connection->lastHeardMs() > std::chrono::milliseconds(kIdleLimit).count()) {
            connection->closeAll("idle");
        }
    }
}
