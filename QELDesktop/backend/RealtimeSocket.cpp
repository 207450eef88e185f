/*
 * Keeps one realtime web socket open for the current user, subscribed to row changes on the given
 * tables, and reconnects with a jittered exponential back-off. openConnection asks for the user id
 * and then a token; connect opens the socket and starts the heartbeat; opened sends the join;
 * handle reads change, reply and error frames. Each asynchronous answer carries the generation it
 * was made under, and teardown raises generation_, so answers from an older connection or token
 * request are ignored. Records and rejoins reach onRecord and onRejoin through posts to the main
 * queue.
 */
#include "backend/RealtimeSocket.h"

#include "platform/StrictJson.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>
#include <random>

using nlohmann::json;

namespace {

constexpr double kMaxBackoff = 30.0;        // seconds
constexpr double kPatientDelay = 300.0;     // seconds, from the 20th reconnect on
constexpr int kPatientAfterAttempts = 19;
constexpr int kDeadAfterUnansweredBeats = 2; // two heartbeat periods with no reply

} // namespace

RealtimeSocket::RealtimeSocket(BackendConfig config, std::vector<std::string> tables, WebSocketTransport& transport, MainQueue& queue, RandomSource random)
    : config_(std::move(config))
    , tables_(std::move(tables))
    , transport_(transport)
    , queue_(queue)
    , random_(random ? std::move(random) : RandomSource(&RealtimeSocket::systemRandom))
{
}

RealtimeSocket::~RealtimeSocket() = default;

std::uint64_t RealtimeSocket::systemRandom()
{
    std::uint64_t value = 0;
    // When the OpenSSL generator fails, two std::random_device draws are combined instead.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
        std::random_device device;
        value = (std::uint64_t(device()) << 32) | device();
    }
    return value;
}

void RealtimeSocket::start()
{
    // Resets the attempt count and back-off so a restart begins with a short delay; teardown makes
    // any answer still pending from before stale.
    stopped_ = false;
    attempts_ = 0;
    backoff_ = 1.0;
    teardown();
    openConnection();
}

void RealtimeSocket::stop()
{
    stopped_ = true;
    // With stopped_ set, later callbacks and reconnects do nothing.
    teardown();
}

void RealtimeSocket::openConnection()
{
    if (stopped_) return;
    const auto userId = userIdProvider ? userIdProvider() : std::nullopt;
    // With no user yet, this retries on the back-off schedule instead of connecting.
    if (!userId || userId->empty()) {
        scheduleReconnect();
        return;
    }
    // Ties the token answer to this request; a teardown in between makes that answer stale.
    const std::uint64_t generation = ++generation_;
    auto answer = [weak = weak_from_this(), &queue = queue_, generation, userId = *userId](std::optional<std::string> token) {
        // The provider may answer on any thread, or before returning.
        queue.post([weak, generation, userId, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) return; // stopped or restarted since
            if (token && !self->stopped_) {
                self->connect(userId, *token);
            } else {
                self->scheduleReconnect();
            }
        });
    };
    if (!tokenProvider) {
        // With no token provider the answer is a missing token, which schedules a reconnect.
        answer(std::nullopt);
        return;
    }
    tokenProvider(std::move(answer));
}

void RealtimeSocket::connect(const std::string& userId, const std::string& token)
{
    // Tears down first, raising the generation again, so the socket's generation below is newer
    // than the token request's.
    teardown();
    if (stopped_) return;
    const std::string url = config_.realtimeURL();
    // An unusable config gives an empty URL: nothing opens and no reconnect is scheduled.
    if (url.empty()) return;
    // For user "u1" and tables "a" and "b" the topic is "realtime:zelkor:u1:a-b".
    topic_ = "realtime:zelkor:" + userId + ":";
    for (size_t i = 0; i < tables_.size(); ++i) topic_ += (i ? "-" : "") + tables_[i];

    const std::uint64_t generation = ++generation_;
    std::weak_ptr<RealtimeSocket> weak = weak_from_this();
    WebSocketCallbacks callbacks;
    callbacks.onOpen = [weak, generation, userId, token] {
        if (auto self = weak.lock()) self->opened(generation, userId, token);
    };
    callbacks.onText = [weak, generation](const std::string& text) {
        if (auto self = weak.lock()) self->handle(generation, text);
    };
    callbacks.onClosed = [weak, generation](const std::string&) {
        if (auto self = weak.lock()) self->closed(generation);
    };
    connection_ = transport_.connect(url, {}, std::move(callbacks));
    // Also counts while the socket is still opening, so one that never
    // opens is given up like one that went quiet.
    heartbeatTimer_ = queue_.every(kHeartbeat, [this] { heartbeatTick(); });
}

void RealtimeSocket::opened(std::uint64_t generation, const std::string& userId, const std::string& token)
{
    if (generation != generation_ || stopped_) return;
    open_ = true;
    sendJoin(userId, token);
}

void RealtimeSocket::sendJoin(const std::string& userId, const std::string& token)
{
    const std::string ref = std::to_string(++ref_);
    // Remembered so handle can tell the join's reply from heartbeat replies.
    pendingJoinRef_ = ref;
    json changes = json::array();
    for (const auto& table : tables_) {
        // Each table subscribes to every event, filtered to this user's rows.
        changes.push_back({{"event", "*"}, {"schema", "public"}, {"table", table}, {"filter", "user_id=eq." + userId}});
    }
    send({
        {"topic", topic_},
        {"event", "phx_join"},
        {"payload", {{"config", {{"postgres_changes", changes}}}, {"access_token", token}}},
        {"ref", ref},
        {"join_ref", ref},
    });
}

void RealtimeSocket::heartbeatTick()
{
    // Each tick counts one beat before any reply comes; with a limit of 2, the third tick with no
    // sign of life reconnects. Ticks count while the socket is still opening but send only once it
    // is open.
    if (unansweredBeats_ >= kDeadAfterUnansweredBeats) {
        scheduleReconnect();
        return;
    }
    ++unansweredBeats_;
    if (!open_) return;
    send({{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", json::object()}, {"ref", std::to_string(++ref_)}});
}

void RealtimeSocket::send(const json& frame)
{
    // Frames before open or after teardown are dropped, as is a frame that does not serialise.
    if (!connection_ || !open_) return;
    if (auto text = StrictJson::serialise(frame)) connection_->sendText(*text);
}

void RealtimeSocket::signOfLife()
{
    // Any change or reply resets the back-off, the attempt count and the heartbeat count.
    backoff_ = 1.0;
    attempts_ = 0;
    unansweredBeats_ = 0;
}

void RealtimeSocket::handle(std::uint64_t generation, const std::string& text)
{
    if (generation != generation_ || stopped_) return;
    const auto frame = StrictJson::parse(text);
    // Frames that are not JSON objects with a string event are ignored.
    if (!frame || !frame->is_object()) return;
    const auto event = frame->find("event");
    if (event == frame->end() || !event->is_string()) return;
    const std::string name = event->get<std::string>();

    if (name == "postgres_changes") {
        // A change counts as a sign of life even when its payload turns out unusable.
        signOfLife();
        const auto payload = frame->find("payload");
        if (payload == frame->end() || !payload->is_object()) return;
        const auto data = payload->find("data");
        if (data == payload->end() || !data->is_object()) return;
        const auto record = data->find("record");
        if (record == data->end() || !record->is_object()) return; // a deletion
        // The table comes from the frame's data, falling back to the first configured table.
        std::string table = tables_.empty() ? std::string() : tables_.front();
        if (auto named = data->find("table"); named != data->end() && named->is_string()) table = named->get<std::string>();
        // Posted so onRecord runs on the main queue after handle returns, and not at all once the
        // socket is gone.
        queue_.post([weak = weak_from_this(), table = std::move(table), record = *record] {
            auto self = weak.lock();
            if (self && self->onRecord) self->onRecord(table, record);
        });
        return;
    }
    if (name == "phx_reply") {
        const auto ref = frame->find("ref");
        // Any reply that does not answer the pending join is taken as a heartbeat answer.
        const bool joinReply = ref != frame->end() && ref->is_string() && pendingJoinRef_ && *pendingJoinRef_ == ref->get<std::string>();
        if (!joinReply) {
            signOfLife(); // a heartbeat answered
            return;
        }
        pendingJoinRef_.reset();
        std::string status;
        if (auto payload = frame->find("payload"); payload != frame->end() && payload->is_object()) {
            if (auto s = payload->find("status"); s != payload->end() && s->is_string()) status = s->get<std::string>();
        }
        if (status != "ok") {
            // Refused (an expired or wrong token): join again later with a
            // fresh one, without resetting the back-off.
            scheduleReconnect();
            return;
        }
        signOfLife();
        queue_.post([weak = weak_from_this()] {
            auto self = weak.lock();
            if (self && self->onRejoin) self->onRejoin();
        });
        return;
    }
    // Server errors and closes reconnect; any other event is ignored.
    if (name == "phx_error" || name == "phx_close") scheduleReconnect();
}

void RealtimeSocket::closed(std::uint64_t generation)
{
    if (generation != generation_ || stopped_) return;
    scheduleReconnect();
}

void RealtimeSocket::scheduleReconnect()
{
    if (stopped_) return;
    teardown();
    ++attempts_;
    // Attempts above 19 use the fixed patient delay; earlier ones use the back-off, which doubles
    // each time up to 30 seconds. Attempts 1, 2 and 3 wait about 1, 2 and 4 seconds, each times
    // the random factor.
    const double base = attempts_ > kPatientAfterAttempts ? kPatientDelay : backoff_;
    // A uniform factor in [0.5, 1.5): 53 random bits as a fraction.
    const double factor = 0.5 + std::ldexp(static_cast<double>(random_() >> 11), -53);
    backoff_ = std::min(backoff_ * 2, kMaxBackoff);
    // The timer is a member that teardown cancels, so openConnection runs only while no newer
    // connection or stop has intervened.
    reconnectTimer_ = queue_.after(Seconds(base * factor), [this] { openConnection(); });
}

void RealtimeSocket::teardown()
{
    heartbeatTimer_.cancel();
    reconnectTimer_.cancel();
    ++generation_; // whatever the old connection or token answer says later is stale
    open_ = false;
    unansweredBeats_ = 0;
    if (!connection_) return;
    connection_->close();
    // This may run inside the connection's own callback: let it finish first.
    std::shared_ptr<WebSocketConnection> retired(std::move(connection_));
    // The posted task holds the last reference, so the connection is destroyed on the main queue
    // after the current callback returns.
    queue_.post([retired] {});
}
