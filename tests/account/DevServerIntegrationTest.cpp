/*
 * Runs the real account service, token gate, upload flush and SupabaseClient on the live event
 * loop with live HTTP and WebSocket transports, against a local dev server provided through
 * SignedInBackend. Each test seeds accounts and rows with the dev server's client, starts an
 * asynchronous call, spins the loop until its callback has stored an answer, and then checks the
 * outcome by reading rows back through the same client. The cases cover sign-in with a queued
 * activity upload, token rotation, optimistic-concurrency conflicts, awkward ids in eq and in
 * filters, concurrent move edits, session events and activity batches, per-user realtime delivery
 * and an avatar round trip.
 */
#include "SignedInBackend.h"
#include "FakeIdentityTokenProvider.h"
#include "FakeKeychain.h"
#include "InterceptingTransport.h"
#include "InlineSerialQueue.h"
#include "SpinEventLoop.h"
#include "StoredActivityQueue.h"
#include "TempFolder.h"
#include "account/AccountService.h"
#include "account/AuthRefresh.h"
#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "backend/RealtimeSocket.h"
#include "backend/SupabaseClient.h"
#include "platform/AtomicFile.h"
#include "platform/ISO.h"
#include "platform/LiveClock.h"
#include "platform/LiveHttpTransport.h"
#include "platform/LiveMainQueue.h"
#include "platform/LiveWebSocketTransport.h"
#include "sensing/ActivityUploadQueue.h"
#include "store/SessionStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// The program's account services and backend client on the real event
// loop, against a local backend of their own.
class DevServerIntegrationTest : public ::testing::Test, protected SignedInBackend {
protected:
    // The live socket transport that the realtime test's RealtimeSocket connects through.
    LiveWebSocketTransport sockets;
    InlineSerialQueue files;
    // The activity upload queue that holds rows waiting to be sent; its file work runs on the
    // inline `files` queue.
    ActivityUploadQueue pending{store, clock, queue, files, {}};
    FakeIdentityTokenProvider identity{queue};
    // Members are built in declaration order, so the flush must come before the account service,
    // which takes it by reference.
    std::shared_ptr<UploadFlush> flush = std::make_shared<UploadFlush>(*gate, *supa, pending, store);
    std::shared_ptr<AccountService> account = std::make_shared<AccountService>(*gate, *supa, store, *calls, *flush, identity, queue, clock);

    // A one-minute activity event starting at `start`. The fixed session id "s-1" is what
    // fetchSessionActivity looks up later.
    static ActivityEvent segment(const std::string& extId, WallTime start)
    {
        ActivityEvent event;
        event.ext_id = extId;
        event.device = "mac";
        event.started_at = ISO::fmt(start);
        event.ended_at = ISO::fmt(start + 60s);
        event.app_bundle = "com.microsoft.VSCode";
        event.app_name = "Code";
        event.session_id = "s-1";
        return event;
    }

    // Reads back the ext_ids stored on the server for a user, sorted so comparisons do not depend
    // on insert order.
    std::vector<std::string> storedActivity(const DevServerClient::User& user)
    {
        std::vector<std::string> out;
        for (const auto& row : DevServerClient::json(client.get(user, "/rest/v1/activity_events?select=ext_id&order=ext_id.asc"))) out.push_back(row["ext_id"]);
        return out;
    }
};

TEST_F(DevServerIntegrationTest, EmailCodeSignInSavesTheSessionAndSendsTheQueuedActivity)
{
    const std::string email = "ana@example.com";
    // Signing in through the server's client first creates the account, so its id can be attached
    // to rows queued before the app signs in.
    const auto known = client.signIn(email); // the account exists; its id names the queued rows
    server.advanceClock(2min);               // past the code-request limit
    // Both rows start ten minutes ago and are queued for the known account before sign-in.
    for (const char* id : {"mac-1-1000", "mac-1-2000"}) pending.enqueue({segment(id, clock.now() - 10min), known.id});

    std::optional<std::optional<std::string>> requested, verified;
    account->requestCode(email, [&](auto error) { requested = error; });
    spinUntil([&] { return requested.has_value(); });
    ASSERT_EQ(*requested, std::nullopt);
    // The code is read back from the dev server, standing in for the email.
    const auto code = server.latestCode(email);
    ASSERT_TRUE(code);
    account->verifyCode(email, *code, [&](auto error) { verified = error; });
    spinUntil([&] { return verified.has_value(); });
    ASSERT_EQ(*verified, std::nullopt);

    ASSERT_TRUE(gate->session());
    EXPECT_EQ(gate->session()->userId, known.id);
    const auto saved = store.loadSessionState();
    ASSERT_EQ(saved.kind, SessionStore::SessionLoad::Kind::signedIn);
    // The keychain holds the same refresh token the gate uses, so a restart would resume this
    // session.
    EXPECT_EQ(saved.session->refreshToken, gate->session()->refreshToken);
    EXPECT_TRUE(keychain.has("auth-session", Keychain::Store::dataProtection));

    // Waits until the flush has finished and nothing is pending. Both rows must then be on the
    // server and none left on disk.
    spinUntil([&] { return !flush->flushing() && store.pendingCountCache() == 0; });
    EXPECT_EQ(storedActivity(known), (std::vector<std::string>{"mac-1-1000", "mac-1-2000"}));
    EXPECT_TRUE(storedActivityIds(store.dir()).empty());
}

TEST_F(DevServerIntegrationTest, ARefreshRotatesTheTokensAndTheOldRefreshTokenIsDead)
{
    const auto user = client.signIn("cy@example.com");
    // Thirty seconds of life left: the gate must refresh before handing out.
    const double soon = std::chrono::duration<double>(clock.now().time_since_epoch()).count() + 30;
    // The expiry is wall time in seconds, built from the shared clock.
    gate->install(AuthSession{user.accessToken, user.refreshToken, soon, user.id, user.email});

    std::optional<TokenGate::TokenResult> fresh;
    gate->ensureFreshToken([&](TokenGate::TokenResult result) { fresh = std::move(result); });
    spinUntil([&] { return fresh.has_value(); });
    ASSERT_TRUE(fresh && fresh->ok()) << (fresh ? errorDescription(fresh->error()) : "no answer");
    ASSERT_TRUE(gate->session());
    // Refreshing rotates the refresh token and pushes the expiry past the old one.
    EXPECT_NE(gate->session()->refreshToken, user.refreshToken);
    EXPECT_GT(gate->session()->expiresAt, soon);

    // The new access token is accepted.
    auto renewed = user;
    // The fresh access token from the gate is used by the server's client to prove the server
    // accepts it.
    renewed.accessToken = fresh->value();
    EXPECT_EQ(client.get(renewed, "/rest/v1/commitments?select=id").status, 200);

    // The rotated-out refresh token, used again after the retry grace, is
    // refused in the form that signs a device out.
    server.advanceClock(1min);
    std::optional<SupabaseClient::SessionResult> replay;
    supa->refresh(user.refreshToken, [&](SupabaseClient::SessionResult result) { replay = std::move(result); });
    spinUntil([&] { return replay.has_value(); });
    ASSERT_TRUE(replay && !replay->ok());
    const SupaError* refused = supaError(replay->error());
    ASSERT_NE(refused, nullptr);
    // The status and body of the refusal must be read as a dead session, the answer that signs the
    // device out.
    EXPECT_EQ(AuthRefresh::verdict(refused->status, refused->body), AuthRefresh::Verdict::deadSession);
}

// An update guarded by a stale updated_at is reported as a conflict. The same guard works for the
// first write and fails for the second, because the first write changed the row.
TEST_F(DevServerIntegrationTest, AStaleGuardIsAConflict)
{
    const auto user = client.signIn("bo@example.com");
    const std::string id = client.seedCommitment(user, json{{"title", "Essay"}})["id"];
    std::optional<json> document;
    std::optional<std::string> updatedAt;
    bool read = false;
    supa->fetchCommitmentRaw(id, user.accessToken, [&](auto doc, auto at) {
        document = std::move(doc);
        updatedAt = std::move(at);
        read = true;
    });
    spinUntil([&] { return read; });
    ASSERT_TRUE(document && updatedAt);

    std::vector<SupabaseClient::CommitmentWrite> writes;
    (*document)["title"] = "Essay, part one";
    // Advancing the server clock makes the first write's timestamp differ from the one that was
    // read.
    server.advanceClock(1s);
    supa->updateCommitment(id, *document, updatedAt, user.accessToken, [&](auto w) { writes.push_back(w); });
    spinUntil([&] { return writes.size() == 1; });
    (*document)["title"] = "Essay, stale";
    supa->updateCommitment(id, *document, updatedAt, user.accessToken, [&](auto w) { writes.push_back(w); });
    spinUntil([&] { return writes.size() == 2; });
    EXPECT_EQ(writes, (std::vector<SupabaseClient::CommitmentWrite>{SupabaseClient::CommitmentWrite::ok, SupabaseClient::CommitmentWrite::conflict}));
    const auto stored = DevServerClient::json(client.get(user, "/rest/v1/commitments?select=title:data->>title&id=eq." + id));
    // The conflicting write left the first title in place.
    EXPECT_EQ(stored[0]["title"], "Essay, part one");

    std::optional<std::optional<std::map<std::string, std::string>>> titles;
    const std::string other = client.seedCommitment(user, json{{"title", "Reading"}})["id"];
    supa->fetchCommitmentTitles({id, other}, user.accessToken, [&](auto names) { titles = std::move(names); });
    spinUntil([&] { return titles.has_value(); });
    ASSERT_TRUE(*titles) << "the quoted in.() list is understood";
    EXPECT_EQ((*titles)->size(), 2u);
}

// Ids full of quotes, backslashes, commas, parentheses, URL-reserved characters, a percent
// sequence, spaces and non-ASCII text must each match only their own row, whether filtered with eq
// or inside an in list.
TEST_F(DevServerIntegrationTest, HostileIdsFindExactlyTheirOwnRowThroughEqAndIn)
{
    const auto user = client.signIn("hostile@example.com");
    const std::vector<std::string> ids = {"c\"2\\", "\\\"", "\"", "a,b", "(x)", "in.(z)", "p&q=r", "h#1", "a+b", "two words", "%41", "\u00e9t\u00e9-\u65e5\u672c", "plain"};
    for (size_t i = 0; i < ids.size(); ++i)
        client.seed(user, "commitments", json::array({json{{"id", ids[i]}, {"data", {{"outcomeStatement", "Outcome " + std::to_string(i)}}}}}));

    // Builds the id-to-outcome map that the final fetch of every id at once must equal.
    std::map<std::string, std::string> expected;
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string outcome = "Outcome " + std::to_string(i);
        expected[ids[i]] = outcome;
        std::optional<std::optional<json>> document;
        supa->fetchCommitmentRaw(ids[i], user.accessToken, [&](auto doc, auto) { document = std::move(doc); });
        std::optional<std::optional<std::map<std::string, std::string>>> one;
        supa->fetchCommitmentTitles({ids[i]}, user.accessToken, [&](auto names) { one = std::move(names); });
        // Waits for both the eq fetch and the one-element in fetch of the same id.
        spinUntil([&] { return document.has_value() && one.has_value(); });
        ASSERT_TRUE(*document) << "eq. " << ids[i];
        EXPECT_EQ((**document)["outcomeStatement"], outcome) << "eq. " << ids[i];
        ASSERT_TRUE(*one) << "in. " << ids[i];
        EXPECT_EQ(**one, (std::map<std::string, std::string>{{ids[i], outcome}})) << "in. " << ids[i];
    }
    std::optional<std::optional<std::map<std::string, std::string>>> all;
    supa->fetchCommitmentTitles(ids, user.accessToken, [&](auto names) { all = std::move(names); });
    spinUntil([&] { return all.has_value(); });
    ASSERT_TRUE(*all);
    EXPECT_EQ(**all, expected);
}

// The first PATCH to commitments is intercepted: before it goes out, another writer saves its own
// move. The result must keep that move as well as ours.
TEST_F(DevServerIntegrationTest, MovesWrittenWhileAnotherWriterChangesTheRowKeepBothChanges)
{
    const auto user = client.signIn("cy@example.com");
    const std::string id = client.seedCommitment(user, json{{"title", "Essay"}})["id"];
    const json otherMoves = json::array({{{"id", "mv_other"}, {"text", "Outline"}, {"state", "pending"}, {"at", 1767258000000}}});
    bool raced = false;
    http.beforeSend = [&](const HttpRequest& request) {
        // The flag makes the interference happen once, so any later PATCH is sent without another
        // competing write.
        if (raced || request.method != "PATCH" || request.url.find("/rest/v1/commitments") == std::string::npos) return;
        raced = true;
        server.advanceClock(1s);
        // The phone writes its step between our read and our write.
        EXPECT_EQ(client.patch(user, "/rest/v1/commitments?id=eq." + id, json{{"moves", otherMoves}}).status, 204);
        server.advanceClock(1s);
    };
    std::optional<std::pair<std::optional<std::vector<Move>>, SupabaseClient::CommitmentWrite>> outcome;
    supa->mutateMoves(id, user.accessToken, std::nullopt,
        [&](std::vector<Move> moves) {
            moves.push_back(Move{"mv_mine", "Draft the intro", Move::State::pending, clock.now()});
            return moves;
        },
        [&](auto moves, auto write) { outcome.emplace(std::move(moves), write); });
    spinUntil([&] { return outcome.has_value(); });
    ASSERT_TRUE(raced);
    ASSERT_EQ(outcome->second, SupabaseClient::CommitmentWrite::ok);
    std::vector<std::string> ids;
    for (const auto& move : *outcome->first) ids.push_back(move.id);
    // The other writer's move comes first and ours is added after it, so the change was applied on
    // top of the list the other writer saved.
    EXPECT_EQ(ids, (std::vector<std::string>{"mv_other", "mv_mine"}));
}

// A session started through the brain function takes an event with sequence 3, and the max and
// latest queries then return that event. Three activity segments are stored and reported back by
// ext_id, and they are found again through their shared session id within the last half hour.
TEST_F(DevServerIntegrationTest, SessionEventsAndActivityBatchesRoundTrip)
{
    const auto user = client.signIn("di@example.com");
    const std::string commitmentId = client.seedCommitment(user, json{{"title", "Essay"}})["id"];
    const auto started = client.brain(user, "start_session", json{{"commitmentId", commitmentId}, {"device", "mac"}});
    ASSERT_EQ(started.status, 200);
    const std::string sessionId = DevServerClient::json(started)["sessionId"];
    // The event time is milliseconds since the epoch on the shared clock.
    const std::int64_t atMs = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
    std::optional<bool> inserted;
    supa->insertSessionEvent("sev_mac_1", sessionId, 3, json{{"type", "pause"}, {"at", atMs}, {"device", "mac"}}, atMs, user.accessToken,
        [&](bool ok) { inserted = ok; });
    spinUntil([&] { return inserted.has_value(); });
    ASSERT_EQ(inserted, true);
    std::optional<std::optional<std::int64_t>> maxSeq;
    std::optional<std::optional<SupabaseClient::LatestEvent>> latest;
    supa->fetchMaxMacSeq(sessionId, user.accessToken, [&](auto seq) { maxSeq = seq; });
    supa->fetchLatestSessionEvent(sessionId, user.accessToken, [&](auto event) { latest = std::move(event); });
    spinUntil([&] { return maxSeq.has_value() && latest.has_value(); });
    EXPECT_EQ(*maxSeq, 3);
    ASSERT_TRUE(*latest);
    EXPECT_EQ((*latest)->type, "pause");
    EXPECT_EQ((*latest)->device, "mac");

    std::optional<Result<SupabaseClient::StoredEvents, BackendError>> stored;
    const auto start = clock.now() - 30min;
    supa->insertEvents({segment("mac-2-1", start), segment("mac-2-2", start + 2min), segment("mac-2-3", start + 4min)}, user.accessToken,
        [&](auto result) { stored = std::move(result); });
    spinUntil([&] { return stored.has_value(); });
    ASSERT_TRUE(stored->ok());
    EXPECT_EQ(stored->value().stored, (SupabaseClient::StoredIds{"mac-2-1", "mac-2-2", "mac-2-3"}));
    EXPECT_EQ(storedActivity(user), (std::vector<std::string>{"mac-2-1", "mac-2-2", "mac-2-3"}));

    std::optional<std::vector<SupabaseClient::ActivityRow>> rows;
    supa->fetchSessionActivity("s-1", ISO::fmt(start), ISO::fmt(clock.now()), user.accessToken, [&](auto r) { rows = std::move(r); });
    spinUntil([&] { return rows.has_value(); });
    EXPECT_EQ(rows->size(), 3u);
}

TEST_F(DevServerIntegrationTest, TheRealtimeChannelBringsTheUsersRowsAndNoOneElses)
{
    const auto user = client.signIn("eve@example.com");
    const auto stranger = client.signIn("fay@example.com");
    // Subscribes to four tables with the user's token and id. onRejoin counts joins so the test
    // can wait until the channel is live before writing.
    auto socket = std::make_shared<RealtimeSocket>(BackendConfig{server.url(), server.publishableKey()},
        std::vector<std::string>{"commitments", "day_dumps", "remote_actions", "sessions"}, sockets, queue, RealtimeSocket::systemRandom);
    socket->tokenProvider = [&](auto answer) { answer(user.accessToken); };
    socket->userIdProvider = [&] { return std::optional<std::string>(user.id); };
    std::vector<std::pair<std::string, json>> records;
    int joins = 0;
    socket->onRecord = [&](const std::string& table, const json& record) { records.emplace_back(table, record); };
    socket->onRejoin = [&] { ++joins; };
    socket->start();
    spinUntil([&] { return joins > 0; });
    ASSERT_EQ(joins, 1);

    // The stranger's row is written first, so if any other user's row were delivered it would show
    // up before the user's own rows.
    const std::string theirs = client.seedCommitment(stranger, json{{"title", "Not yours"}})["id"];
    const std::string mine = client.seedCommitment(user, json{{"title", "Yours"}})["id"];
    spinUntil([&] { return !records.empty(); });
    // A second row of the user's, waited for by id, marks the point where everything written
    // earlier has had time to arrive.
    const std::string last = client.seedCommitment(user, json{{"title", "Yours too"}})["id"];
    spinUntil([&] { return std::any_of(records.begin(), records.end(), [&](const auto& r) { return r.second.value("id", "") == last; }); });
    std::vector<std::string> ids;
    for (const auto& [table, record] : records) {
        EXPECT_EQ(table, "commitments");
        ids.push_back(record.value("id", ""));
    }
    // Only the user's two rows arrive, both from commitments.
    EXPECT_EQ(ids, (std::vector<std::string>{mine, last})) << "the stranger's row " << theirs << " never arrives";
    socket->stop();
}

} // namespace

// An avatar upload is fetched back through a signed link and downloaded byte for byte. The body is
// padded with 40000 filler bytes between its fixed leading and trailing bytes so that it is not
// tiny.
TEST_F(DevServerIntegrationTest, AnAvatarRoundTripsThroughAnExpiringLinkOverTheBoundedDownload)
{
    const auto user = client.signIn("cy@example.com");
    const std::string jpeg = "\xFF\xD8\xFF\xE0" + std::string(40000, 'p') + "\xFF\xD9";
    std::optional<std::optional<std::string>> stored, link, bytes;
    supa->uploadAvatar(user.id, jpeg, user.accessToken, [&](auto failure) { stored = std::move(failure); });
    spinUntil([&] { return stored.has_value(); });
    // On failure, the stored text is printed with the assertion.
    ASSERT_FALSE(*stored) << **stored;
    supa->signedAvatarURL(user.id, user.accessToken, [&](auto url) { link = std::move(url); });
    spinUntil([&] { return link.has_value(); });
    ASSERT_TRUE(*link);
    supa->fetchAvatarBytes(**link, [&](auto body) { bytes = std::move(body); });
    spinUntil([&] { return bytes.has_value(); });
    ASSERT_TRUE(*bytes);
    EXPECT_EQ(**bytes, jpeg);
}
