/*
 * Connects the realtime channel to the app's hooks. update() starts or stops the socket, which is
 * made lazily, and installs providers and callbacks that hold this object weakly. handleRecord
 * routes rows by table, and a rejoin refreshes everything that may have missed rows. Day-data
 * reloads go through the member timer. A remote action runs UI hooks on the main queue, and its
 * row is marked consumed once a fresh token is had.
 */
#include "account/DayFeed.h"

#include "account/TokenGate.h"
#include "backend/RemoteCommand.h"
#include "backend/SupabaseClient.h"
#include "platform/HookCall.h"

#include <nlohmann/json.hpp>

namespace {

const std::vector<std::string> kTables = {"commitments", "day_dumps", "remote_actions", "sessions"};

using HookCall::call;

} // namespace

DayFeed::DayFeed(TokenGate& gate, SupabaseClient& supa, BackendConfig config, WebSocketTransport& transport, MainQueue& queue, const Clock& clock,
    RealtimeSocket::RandomSource random)
    : gate_(gate), supa_(supa), config_(std::move(config)), transport_(transport), queue_(queue), clock_(clock), random_(std::move(random))
{
}

RealtimeSocket& DayFeed::socket()
{
    // Made once with the fixed table list; later calls reuse it, so each signed-in update restarts
    // the same channel.
    if (!socket_) socket_ = std::make_shared<RealtimeSocket>(config_, kTables, transport_, queue_, random_);
    return *socket_;
}

void DayFeed::update(bool signedIn)
{
    RealtimeSocket& feed = socket();
    // Sign-out stops the channel and cancels a pending reload, so no reload runs for a user who
    // has left.
    if (!signedIn) {
        feed.stop();
        dayFeedWork_.cancel();
        return;
    }
    // Providers and callbacks are installed again on every signed-in update, before start().
    feed.tokenProvider = gate_.tokenProvider();
    feed.userIdProvider = [weak = weak_from_this()]() -> std::optional<std::string> {
        auto self = weak.lock();
        return self ? self->gate_.userId() : std::nullopt;
    };
    feed.onRejoin = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->handleRejoin();
    };
    feed.onRecord = [weak = weak_from_this()](const std::string& table, const nlohmann::json& record) {
        if (auto self = weak.lock()) self->handleRecord(table, record);
    };
    feed.start();
}

void DayFeed::handleRecord(const std::string& table, const nlohmann::json& record)
{
    if (table == "remote_actions") return handleRemoteCommand(record);
    if (table == "sessions") {
        call(hooks.refreshDriftSession);
        call(hooks.refreshSessionReader);
        return;
    }
    dayFeedChanged();
}

void DayFeed::handleRejoin()
{
    call(hooks.refreshDriftSession);
    dayFeedChanged();
    call(hooks.refreshPickups);
}

void DayFeed::dayFeedChanged()
{
    // The timer captures `this`, which is why it lives in a member that sign-out and destruction
    // cancel.
    dayFeedWork_ = queue_.after(kCoalesce, [this] { call(hooks.reloadDayData); });
}

void DayFeed::handleRemoteCommand(const nlohmann::json& record)
{
    // Non-object or empty records, and rows without a string id, are ignored, because the id is
    // needed to mark the row consumed.
    if (!record.is_object() || record.empty()) return;
    const auto id = record.find("id");
    if (id == record.end() || !id->is_string()) return;
    auto command = RemoteCommand::ask(record, clock_.now());
    if (!command) return; // not for us, or not now: left as it is
    // The UI work is posted rather than run inline. The ask, commitment id and row id are captured
    // by value because `record` is only borrowed.
    queue_.post([weak = weak_from_this(), ask = command->first, commitmentId = command->second, rowId = id->get<std::string>()] {
        auto self = weak.lock();
        if (!self) return;
        call(self->hooks.showMainWindow);
        switch (ask) {
        case RemoteCommand::Ask::openStuck:
            call(self->hooks.authorControlStuck);
            break;
        case RemoteCommand::Ask::openPrepare:
            call(self->hooks.startSessionFromMac, commitmentId);
            break;
        }
        // The row is marked "opened" only after the flow was shown. With no token, or once the
        // feed is gone, it stays unconsumed, and the consume result itself is ignored.
        self->gate_.ensureFreshToken([weak, rowId](TokenGate::TokenResult token) {
            auto self = weak.lock();
            if (!self || !token.ok()) return;
            self->supa_.consumeRemoteAction(rowId, "opened", token.value(), [](bool) {});
        });
    });
}
