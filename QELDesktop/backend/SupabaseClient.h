#pragma once

#include "backend/BackendConfig.h"
#include "backend/SupaError.h"
#include "platform/Clock.h"
#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"
#include "platform/Result.h"
#include "records/FirstSession.h"
#include "records/Move.h"
#include "records/MoveLoop.h"
#include "records/PickupAsk.h"
#include "store/ActivityEvent.h"
#include "store/AuthSession.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The program's one road to the backend: every table read and write, the
// authentication calls, the edge functions and storage. It keeps no cache,
// no token and no queue: each operation composes one request (a few chain
// two), sends it through the HttpTransport and reports once to its
// completion. Reads never report an error, only their neutral value (an
// empty list, nothing, false, a fixed default); the calls whose callers
// must tell failures apart report a BackendError.
//
// Main thread. Completions run later on the main queue (the transport's
// contract), except fetchCommitmentTitles with no ids, which answers at
// once. Owned through a shared_ptr: operations that chain two requests hold
// the client weakly in between and report their failure value once it is
// gone. Nothing is logged here.
class SupabaseClient : public std::enable_shared_from_this<SupabaseClient> {
public:
    // Takes one latency sample per planning call: the action name, when
    // the call started on the monotonic clock (the latency log measures to
    // its end on the same clock) and whether it succeeded.
    using LatencyRecorder = std::function<void(const std::string& action, MonoTime startedAt, bool ok)>;

    using BytesResult = Result<std::string, BackendError>;
    using SessionResult = Result<AuthSession, BackendError>;
    using DoneResult = Result<Done, BackendError>;

    // ----- Edge-function rows -----

    struct WitnessLinkRow {
        std::string id;
        std::string name;
        std::string token; // the share link ends in it
        std::optional<std::string> status;
    };

    struct PairingCode {
        std::string code;
        double expiresAt = 0; // milliseconds since 1970
        std::optional<std::string> id;
    };

    // ----- Commitment rows (texts stay as the server sent them) -----

    struct CommitmentRow {
        std::optional<std::string> evaporated;
        std::string id;
        std::optional<std::string> title;
        std::optional<std::string> outcome;
        std::optional<std::string> dod;
        std::optional<std::string> level;
        std::optional<std::string> witness;
        std::optional<std::string> status;
        std::optional<std::string> priority;
        std::optional<std::string> updated_at;
        std::optional<std::string> minimum;
        std::optional<std::string> first_action;
        std::optional<std::string> minutes;
        std::optional<std::vector<std::string>> apps;
        std::optional<std::vector<std::string>> sites;
        std::optional<std::string> planOrder;
        std::optional<std::string> plannedDate;
        std::optional<std::string> createdAt;

        // Every field equal; texts compare under Unicode canonical
        // equivalence; an absent list differs from an empty one.
        bool operator==(const CommitmentRow& other) const;
    };

    struct OpenCommitment {
        std::string id;
        std::optional<std::string> title;
        std::optional<std::string> outcome;
        std::optional<std::string> level;
        std::optional<std::string> plannedAt;
        std::optional<std::string> dod;
        std::optional<std::string> first_action;
        std::optional<std::string> witness;
        std::optional<std::string> minutes;
        std::optional<std::string> status;
        std::optional<std::string> planOrder;
        std::optional<std::string> plannedDate;
        std::optional<std::string> createdAt;
    };

    struct CommitmentDetail {
        std::optional<std::string> outcome;
        std::optional<std::string> title;
        std::optional<std::string> dod;
        std::optional<std::string> first_action;
        std::optional<std::string> level;
        std::optional<std::string> witness;
        std::optional<std::vector<std::string>> apps;
        std::optional<std::vector<std::string>> sites;
        std::optional<std::string> require_evidence;
        std::optional<std::string> minimum;
        std::optional<std::vector<std::string>> blockers;
        std::optional<std::vector<std::string>> distractions;
        std::optional<std::string> planned_minutes;
        std::optional<std::vector<MoveLoop::Row>> moves;
    };

    // The detail read: the row, or the server said it is gone, or the
    // question could not be asked (or its answer could not be read).
    struct CommitmentLookup {
        enum class Kind { found, deleted, unavailable };
        Kind kind = Kind::unavailable;
        std::optional<CommitmentDetail> detail; // with `found` only
    };

    // How a commitment is named to the user.
    struct CommitmentFace {
        std::string label;
        std::optional<std::string> handle;
        std::optional<std::string> witness;
        std::optional<std::int64_t> seriesIndex; // both or neither
        std::optional<std::int64_t> seriesOf;
    };

    struct CommitmentTitle {
        std::string id;
        std::optional<std::string> title;
        std::optional<std::string> outcome;
    };

    struct EvaporatedRow {
        std::string id;
        std::optional<std::string> title;
        std::optional<std::string> outcome;
        std::optional<std::string> evaporated_at;
    };

    struct SetAsideRow {
        std::string id;
        std::optional<std::string> title;
        std::optional<std::string> outcome;
        std::optional<std::string> planned_date;
    };

    struct CommitmentStatusRow {
        std::optional<std::string> status;
    };

    // The outcome of a commitment write.
    enum class CommitmentWrite {
        ok,       // accepted; a guarded write changed a row
        conflict, // the guard matched no row: written by someone else since it was read
        failed,   // not sent, refused, or the row does not exist
    };

    // What fetchMoves found.
    struct MovesRead {
        enum class Kind { found, missing, failed };
        Kind kind = Kind::failed;
        std::vector<Move> moves;              // with `found`
        std::optional<std::string> updatedAt; // with `found`, when the row has one
    };

    // ----- Session rows (times stay as the server sent them) -----

    struct PauseJSON {
        std::optional<double> at;        // milliseconds since 1970
        std::optional<double> resumedAt; // milliseconds since 1970
        std::optional<std::string> reason;
    };

    struct RecoveryJSON {
        std::optional<std::string> generatedSuggestion;
    };

    struct CurrentSession {
        std::string id;
        std::optional<std::string> commitment_id;
        std::string state;
        std::string mode;
        std::optional<std::string> planned_end;
        std::optional<std::string> planned_start;
        std::optional<std::string> actual_start_ms;
        std::optional<bool> override;
        std::optional<std::vector<PauseJSON>> pauses;
        std::optional<std::vector<RecoveryJSON>> moves;
        std::optional<std::string> stuck_ms;
        std::optional<std::string> stuck_at;
    };

    struct LiveSession {
        std::string id;
        std::optional<std::string> commitment_id;
        std::string state;
        std::string mode;
        std::optional<std::string> planned_end;
        std::optional<bool> override;
        std::optional<std::string> owner_device;
    };

    struct RecentSession {
        std::string id;
        std::optional<std::string> commitment_id;
        std::string state;
        std::optional<std::string> outcome;
        std::optional<std::string> updated_at;
    };

    struct HistorySession {
        std::string id;
        std::string state;
        std::optional<std::string> outcome;
        std::optional<std::string> mode;
        std::optional<std::string> updated_at;
        std::optional<std::string> actual_start_ms;
        std::optional<std::string> actual_end_ms;
        std::optional<std::string> commitment_id;
    };

    struct GrowthSessionRow {
        std::string state;
        std::optional<std::string> actual_start_ms;
    };

    struct PickupSessionRow {
        std::optional<std::string> commitment_id;
        std::string state;
        std::optional<std::string> actual_end_ms;
        std::optional<std::string> updated_at;
        std::optional<std::vector<RecoveryJSON>> moves;
    };

    struct PickupCommitmentRow {
        std::string id;
        std::optional<std::string> status;
        std::optional<std::string> title;
        std::optional<std::string> outcome;
        std::optional<std::string> first_action;
        std::optional<std::vector<MoveLoop::Row>> moves;
    };

    // ----- Session rules and events -----

    struct SessionContext {
        std::optional<std::string> session_id;
        std::optional<std::vector<std::string>> restrict_list;
        std::optional<std::vector<std::string>> allow_list;
        std::optional<std::vector<std::string>> allow_terms;
        std::optional<std::string> block_copy;
        std::optional<std::vector<std::string>> topic_sites;
    };

    struct LatestEvent {
        std::optional<std::string> device;
        std::optional<std::string> type;
        std::optional<double> at; // milliseconds since 1970
    };

    struct SpanEvent {
        std::optional<std::string> type;
        std::optional<std::string> ms; // the event's own time, as text
    };

    // Time reported stuck: the closed spans' total and the start of a span
    // still open.
    struct StuckSpan {
        double totalMs = 0;
        std::optional<WallTime> openSince;
    };

    // ----- Activity, drift and product-event rows -----

    struct ActivityRow {
        std::optional<std::string> ext_id;
        std::string started_at;
        std::string ended_at;
        std::optional<std::string> app_bundle;
        std::optional<std::string> app_name;
        std::optional<std::string> window_title;
        std::optional<std::int64_t> idle_ms;
        std::optional<std::string> doc_title;
        std::optional<std::int64_t> typing_ms;
        std::optional<std::int64_t> chars_added;
    };

    // A drift episode to store; absent fields are left out of the row.
    struct DriftInsert {
        std::optional<std::string> id; // made by the client (a lower-case UUID), so a retry is the same row
        std::optional<std::string> intent_label;
        std::optional<std::string> app_bundle;
        std::optional<std::string> app_name;
        std::optional<std::string> detail;
        std::optional<std::string> trigger_kind;
        std::optional<std::int64_t> nudge_level;
        std::optional<std::string> started_at;
        std::optional<std::string> device;
        std::optional<std::string> page_kind;   // left out for an older server
        std::optional<std::string> catch_class; // left out for an older server
    };

    struct DriftRow {
        std::string id;
        std::optional<std::string> detail;
        std::optional<std::string> app_name;
        std::optional<std::int64_t> duration_seconds;
        std::optional<std::string> resolution;
        std::optional<std::string> started_at;
        std::optional<std::string> device;
    };

    // ----- Profile, presence and memory rows -----

    struct ProfileRow {
        std::optional<std::string> display_name;
        std::optional<std::string> about;
    };

    struct PresenceRow {
        std::string device;
        std::optional<std::string> online_at; // as the device sent it
        std::optional<std::string> app_version;
    };

    struct MemoryRow {
        std::string id;
        std::optional<std::string> kind;
        std::string text;
    };

    // The largest avatar picture accepted from storage.
    static constexpr std::size_t kMaxAvatarBytes = 5 * 1024 * 1024;

    SupabaseClient(BackendConfig config, HttpTransport& http, MainQueue& queue, const Clock& clock, LatencyRecorder latency = {});

    const BackendConfig& config() const { return config_; }

    // Told after each call whether the backend answered it (any status) or
    // not (no connection, a timeout); a cancelled call tells nothing. Runs
    // before the call's own completion, even after the client is gone.
    void onAnswered(std::function<void(bool answered)> observer) { answered_->observer = std::move(observer); }

    // ----- Authentication and pairing: sent with the publishable key as
    // the bearer; they end in a session or the failure unchanged.

    void requestCode(const std::string& email, std::function<void(DoneResult)> completion);
    void verifyCode(const std::string& email, const std::string& token, std::function<void(SessionResult)> completion);
    void signInWithApple(const std::string& idToken, std::function<void(SessionResult)> completion);
    void refresh(const std::string& refreshToken, std::function<void(SessionResult)> completion);
    void redeemPairingCode(const std::string& code, std::function<void(SessionResult)> completion);

    // ----- Edge functions -----

    // The planning function: the envelope (action, today's local dayKey,
    // tzOffsetMinutes) with every key of `extra` laid over it. The raw
    // reply or the failure; one latency sample per call.
    void callBrain(const std::string& action, const nlohmann::json& extra, const std::string& accessToken, std::function<void(BytesResult)> completion);
    // The same envelope with "stream": true, built for the stream reader and
    // not sent. Nothing when the backend URL is not usable.
    std::optional<HttpRequest> brainStreamRequest(const std::string& action, const nlohmann::json& extra, const std::string& accessToken) const;
    void callQelAI(const std::string& mode, const nlohmann::json& snapshot, const std::string& accessToken, std::function<void(BytesResult)> completion);
    std::optional<HttpRequest> qelAIStreamRequest(const std::string& mode, const nlohmann::json& snapshot, const std::string& accessToken) const;
    // The trimmed transcript of a base64 WAV recording, or nothing.
    void transcribe(const std::string& audioBase64, const std::string& accessToken, std::function<void(std::optional<std::string>)> completion);
    void witnessLink(const std::string& name, const std::string& accessToken, std::function<void(std::optional<WitnessLinkRow>)> completion);
    // Nothing when the list could not be read, which is not an empty list.
    void witnessLinks(const std::string& accessToken, std::function<void(std::optional<std::vector<WitnessLinkRow>>)> completion);
    void witnessRevoke(const std::string& id, const std::string& accessToken, std::function<void(bool)> completion);
    // The code, or nothing; the flag says the server answered 401.
    void createPairingCode(const std::string& accessToken, std::function<void(std::optional<PairingCode>, bool unauthorized)> completion);
    void pairingConsumed(const std::string& id, const std::string& accessToken, std::function<void(bool)> completion);
    void deleteAccount(const std::string& accessToken, std::function<void(bool)> completion);

    // ----- Commitment reads -----

    void fetchAllCommitments(const std::string& accessToken, std::function<void(std::vector<CommitmentRow>)> completion);
    void fetchOpenCommitments(const std::string& accessToken, std::function<void(std::vector<OpenCommitment>)> completion);
    void fetchCommitmentDetail(const std::string& id, const std::string& accessToken, std::function<void(CommitmentLookup)> completion);
    void fetchCommitmentFace(const std::string& id, const std::string& accessToken, std::function<void(std::optional<CommitmentFace>)> completion);
    // Names by commitment id; nothing when the read failed. With no ids no
    // request is made and the empty map arrives before this returns.
    void fetchCommitmentTitles(const std::vector<std::string>& ids, const std::string& accessToken, std::function<void(std::optional<std::map<std::string, std::string>>)> completion);
    void fetchEvaporated(const std::string& sinceISO, const std::string& accessToken, std::function<void(std::vector<EvaporatedRow>)> completion);
    void fetchSetAside(const std::string& sinceDay, const std::string& accessToken, std::function<void(std::vector<SetAsideRow>)> completion);
    // The panel's reads, telling a failed or undecodable reply (nothing)
    // from an empty one; the fetch forms above answer both as empty.
    template <typename Row>
    using Rows = std::optional<std::vector<Row>>;
    void readAllCommitments(const std::string& accessToken, std::function<void(Rows<CommitmentRow>)> completion);
    void readEvaporated(const std::string& sinceISO, const std::string& accessToken, std::function<void(Rows<EvaporatedRow>)> completion);
    void readSetAside(const std::string& sinceDay, const std::string& accessToken, std::function<void(Rows<SetAsideRow>)> completion);
    void readSessionHistory(const std::string& sinceISO, const std::string& accessToken, std::function<void(Rows<HistorySession>)> completion);
    // Closed drift episodes started at or after `sinceISO` and, when given,
    // at or before `untilISO`, newest first, at most 300.
    void readDrifts(const std::string& sinceISO, const std::optional<std::string>& untilISO, const std::string& accessToken,
        std::function<void(Rows<DriftRow>)> completion);
    // Nothing when the read failed, told apart from no commitments.
    void fetchCommitmentStatuses(const std::string& accessToken, std::function<void(Rows<CommitmentStatusRow>)> completion);

    // ----- Commitment writes and moves -----

    // The document (`data`) and its `updated_at`; neither when the read
    // failed or found no row.
    void fetchCommitmentRaw(const std::string& id, const std::string& accessToken, std::function<void(std::optional<nlohmann::json> document, std::optional<std::string> updatedAt)> completion);
    // Writes the whole document, guarded by `ifUpdatedAt` when given.
    void updateCommitment(const std::string& id, const nlohmann::json& data, const std::optional<std::string>& ifUpdatedAt, const std::string& accessToken, std::function<void(CommitmentWrite)> completion);
    // Deletes the commitment's running and not yet started sessions, then
    // the commitment; true when both were accepted.
    void deleteCommitment(const std::string& id, const std::string& accessToken, std::function<void(bool)> completion);
    void fetchMoves(const std::string& id, const std::string& accessToken, std::function<void(MovesRead)> completion);
    void updateMoves(const std::string& id, const std::vector<Move>& moves, const std::optional<std::string>& ifUpdatedAt, const std::string& accessToken, std::function<void(CommitmentWrite)> completion);
    // Applies `transform` to the stored steps (seeded from `firstAction`
    // when there are none) under the updated-at guard, reading and applying
    // once more after a lost race. The new list comes with `ok` only.
    using MovesTransform = std::function<std::vector<Move>(std::vector<Move>)>;
    void mutateMoves(const std::string& id, const std::string& accessToken, const std::optional<std::string>& firstAction, MovesTransform transform, std::function<void(std::optional<std::vector<Move>>, CommitmentWrite)> completion);

    // ----- Session reads -----

    void fetchCurrentSession(const std::string& accessToken, std::function<void(std::optional<CurrentSession>)> completion);
    void fetchLiveSession(const std::string& accessToken, std::function<void(std::optional<LiveSession>)> completion);
    // The same read, telling a failed read (nothing) from an answer that
    // holds no live session (an empty row).
    void checkLiveSession(const std::string& accessToken, std::function<void(std::optional<std::optional<LiveSession>>)> completion);
    void fetchRecentSessions(const std::string& accessToken, std::function<void(std::vector<RecentSession>)> completion);
    void fetchSessionHistory(const std::string& sinceISO, const std::string& accessToken, std::function<void(std::vector<HistorySession>)> completion);
    void fetchFirstSessionRead(const std::string& accessToken, std::function<void(FirstSession::Read)> completion);
    // The growth reads answer nothing when the read failed or its reply
    // does not decode, told apart from an answer that holds nothing: no
    // sessions, a floor of 0 and the ambient background on when the
    // profile holds no value.
    void fetchGrowthSessions(const std::string& accessToken, std::function<void(Rows<GrowthSessionRow>)> completion);
    void fetchGrowthFloor(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<double>)> completion);
    void fetchAmbientBg(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<bool>)> completion);
    // The sessions that ended since `sinceISO` and the commitments they (and
    // `alsoIds`) name; (nothing, nothing) when either read failed.
    void fetchPickupFacts(const std::string& sinceISO, const std::vector<std::string>& alsoIds, const std::string& accessToken,
        std::function<void(std::optional<std::vector<PickupAsk::Ended>>, std::optional<std::map<std::string, PickupAsk::Commitment>>)> completion);

    // ----- Session rules and session events -----

    void fetchSessionContext(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<SessionContext>)> completion);
    void fetchSessionRestrict(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<std::vector<std::string>>)> completion);
    void fetchSessionAllow(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<std::vector<std::string>>)> completion);
    void fetchSessionAllowTerms(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<std::vector<std::string>>)> completion);
    // The older per-profile lists and block copy: empty when the profile has
    // none, none when the read failed.
    void fetchSessionBlockCopy(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<std::string>)> completion);
    void fetchLatestSessionEvent(const std::string& sessionId, const std::string& accessToken, std::function<void(std::optional<LatestEvent>)> completion);
    // This device's highest sequence number in the session: 0 when it has
    // written none, nothing when the read failed.
    void fetchMaxMacSeq(const std::string& sessionId, const std::string& accessToken, std::function<void(std::optional<std::int64_t>)> completion);
    // The time spent stuck; nothing when the events could not be read.
    void fetchStuckSpan(const std::string& sessionId, const std::string& accessToken, std::function<void(std::optional<StuckSpan>)> completion);
    void insertSessionEvent(const std::string& id, const std::string& sessionId, std::int64_t seq, const nlohmann::json& event, std::int64_t atMs, const std::string& accessToken,
        std::function<void(bool)> completion);

    // ----- Activity, drift and product events -----

    // Stores the segments as one batch; a batch the server refuses (4xx) is
    // sent again one segment per request, all at once. Success carries the
    // ext_id values now stored and those the server answered and refused (a
    // status below 500, or a segment that cannot be written); a segment in
    // neither got no answer (no connection, a time-out, a server error).
    using StoredIds = std::set<std::string>;
    struct StoredEvents {
        StoredIds stored;
        StoredIds refused;
    };
    void insertEvents(const std::vector<ActivityEvent>& events, const std::string& accessToken, std::function<void(Result<StoredEvents, BackendError>)> completion);
    // This device's segments of the session, or failing that those that
    // overlap the window.
    void fetchSessionActivity(const std::string& sessionId, const std::string& startISO, const std::string& endISO, const std::string& accessToken,
        std::function<void(std::vector<ActivityRow>)> completion);
    // The new row's id, or nothing. An older server that does not know a
    // column is asked once more without page_kind and catch_class.
    void insertDrift(const DriftInsert& row, const std::string& accessToken, std::function<void(std::optional<std::string>)> completion);
    // Closes an episode; without `rescue` once more when the server does
    // not know that column.
    void updateDrift(const std::string& id, WallTime endedAt, std::int64_t durationSeconds, std::int64_t nudgeLevel, const std::string& outcome,
        const std::optional<std::string>& rescue, const std::string& accessToken, std::function<void(bool)> completion);
    void fetchDrifts(const std::string& sinceISO, const std::string& accessToken, std::function<void(std::vector<DriftRow>)> completion);
    // A product event; its props gain the program's "appVersion".
    void recordEvent(const std::string& userId, const std::string& name, const nlohmann::json& props, const std::string& accessToken,
        std::function<void(bool)> completion);
    void recordMacOpened(const std::string& userId, const std::string& dayKey, const std::string& accessToken, std::function<void(bool)> completion);
    // Minutes after local midnight of the latest opens, newest first.
    void fetchMacOpens(const std::string& sinceISO, const std::string& accessToken, std::function<void(std::vector<std::int64_t>)> completion);
    void consumeRemoteAction(const std::string& id, const std::string& result, const std::string& accessToken, std::function<void(bool)> completion);

    // ----- Profile, avatar, presence and memory -----

    void fetchProfile(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<ProfileRow>)> completion);
    void upsertDisplayName(const std::string& userId, const std::string& name, const std::string& accessToken, std::function<void(bool)> completion);
    void upsertTimezone(const std::string& userId, const std::string& name, std::int64_t offsetMinutes, const std::string& accessToken,
        std::function<void(bool)> completion);
    // Nothing when stored, else the failure's description.
    void uploadAvatar(const std::string& userId, const std::string& jpeg, const std::string& accessToken, std::function<void(std::optional<std::string>)> completion);
    void upsertAvatarPath(const std::string& userId, const std::string& accessToken);
    // A short-lived address of the user's avatar, or nothing.
    void signedAvatarURL(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<std::string>)> completion);
    // The bytes at a signed avatar address, or nothing; a picture larger
    // than kMaxAvatarBytes is refused before anyone decodes it.
    void fetchAvatarBytes(const std::string& url, std::function<void(std::optional<std::string>)> completion);
    // Done, or the failure, so a caller can tell a refusal from no answer.
    void upsertPresence(const std::string& userId, const std::string& device, const std::optional<std::string>& liveBlock, const std::optional<WallTime>& activeAt,
        const std::string& accessToken, std::function<void(DoneResult)> completion);
    // Marks the device gone and waits for the answer on this thread, at
    // most `timeout` plus half a second, without running main-queue work:
    // safe at sign-out and at quit. True when the server answered 2xx.
    bool signOffPresence(const std::string& userId, const std::string& device, const std::string& accessToken, Seconds timeout);
    void fetchPresence(const std::string& accessToken, std::function<void(std::vector<PresenceRow>)> completion);
    void fetchMemory(const std::string& accessToken, std::function<void(std::vector<MemoryRow>)> completion);
    void forgetMemory(const std::string& id, const std::string& accessToken, std::function<void(bool)> completion);
    void clearMemory(const std::string& userId, const std::string& accessToken, std::function<void(bool)> completion);
    void deleteChatHistory(const std::string& userId, const std::string& accessToken, std::function<void(bool)> completion);

    // The walk over a session's events (ascending time, then sequence):
    // "report_stuck" opens a span, a closing event ends it.
    static StuckSpan stuckSpan(const std::vector<SpanEvent>& events);

private:
    using OkCodes = std::vector<int>;

    struct Method {
        static constexpr const char* get = "GET";
        static constexpr const char* post = "POST";
        static constexpr const char* patch = "PATCH";
        static constexpr const char* del = "DELETE";
    };

    // Nothing when the configured backend cannot be reached safely (see
    // BackendConfig::problem).
    std::optional<HttpRequest> makeRequest(const std::string& pathAndQuery, const char* method, const std::string& bearer, HttpHeaders extra,
        std::optional<std::string> body) const;
    // Sends the request and hands over the body of an accepted status, or
    // the failure. A request that could not be made fails (later) as a bad
    // URL without being sent.
    void run(std::optional<HttpRequest> request, OkCodes okCodes, std::function<void(BytesResult)> completion);

    void authCall(const std::string& path, const nlohmann::json& body, std::function<void(SessionResult)> completion);
    void callWitness(const nlohmann::json& body, const std::string& accessToken, std::function<void(std::optional<std::string>)> completion);
    nlohmann::json brainEnvelope(const std::string& action, const nlohmann::json& extra, bool stream) const;
    void writeCommitment(const std::string& id, const nlohmann::json& body, const std::optional<std::string>& ifUpdatedAt, const std::string& accessToken,
        std::function<void(CommitmentWrite)> completion);
    void mutateMovesAttempt(const std::string& id, const std::string& accessToken, const std::optional<std::string>& firstAction, MovesTransform transform,
        std::function<void(std::optional<std::vector<Move>>, CommitmentWrite)> completion, int retriesLeft);
    void insertOneByOne(const std::vector<ActivityEvent>& events, const std::string& accessToken, std::function<void(Result<StoredEvents, BackendError>)> completion);
    void insertDriftAttempt(const DriftInsert& row, const std::string& accessToken, bool retried, std::function<void(std::optional<std::string>)> completion);
    void closeDrift(const std::string& id, const nlohmann::json& body, bool retryWithoutRescue, const std::string& accessToken, std::function<void(bool)> completion);
    // A write whose accepted status is all the caller learns.
    void send(const std::string& pathAndQuery, const char* method, const std::string& accessToken, HttpHeaders extra, std::optional<std::string> body,
        OkCodes okCodes, std::function<void(bool)> completion);
    void fetchProfileList(const std::string& select, const std::string& userId, const std::string& accessToken,
        std::function<void(std::optional<std::vector<std::string>>)> completion);
    // A GET whose 200 body goes to `completion`, and nothing else.
    void read(const std::string& pathAndQuery, const std::string& accessToken, std::function<void(std::optional<std::string>)> completion);

    // Shared with the calls in flight, so a late reply finds it.
    struct AnswerWatch {
        std::function<void(bool answered)> observer;
    };

    BackendConfig config_;
    std::shared_ptr<AnswerWatch> answered_ = std::make_shared<AnswerWatch>();
    HttpTransport& http_;
    MainQueue& queue_;
    const Clock& clock_;
    LatencyRecorder latency_;
};
