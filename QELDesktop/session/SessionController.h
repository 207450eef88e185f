#pragma once

#include "backend/TokenProvider.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "records/SessionPreparationDraft.h"
#include "records/StuckReason.h"
#include "session/SessionControl.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class SupabaseClient;

// The one road by which the program changes a live session on the backend.
// It turns a control, a finish or a recovery into session events, numbers
// them with this device's own sequence numbers and sends them in one
// "apply_events" call; when that fails it writes them row by row into
// `session_events`. It also starts sessions. Beyond the sequence numbers it
// keeps no session state: what is shown moves through its hooks.
//
// Sequence numbers only grow. A number once reserved is never given back,
// and none is handed out unless this device's highest number is known: a
// failed read of it is tried once more, and when that fails too the
// command fails rather than number from 0 again.
//
// Main thread. Every hook and completion runs on the main queue, hooks of
// an outcome before the completion. Owned through a shared_ptr; token
// answers and replies hold it weakly and do nothing once it is gone.
class SessionController : public std::enable_shared_from_this<SessionController> {
public:
    using Completion = std::function<void(bool recorded)>;
    using OnStarted = std::function<void(std::optional<std::string> sessionId)>;

    SessionController(std::shared_ptr<SupabaseClient> supa, MainQueue& queue, const Clock& clock);

    // Set once at launch. Without a token provider nothing is sent.
    TokenProvider tokenProvider;
    // (session id, the state the command implies): before anything is sent.
    std::function<void(const std::string&, const std::string&)> onWillAuthor;
    // (session id, the state to show): the events were recorded.
    std::function<void(const std::string&, const std::string&)> onAuthored;
    // The events of this session could not be recorded.
    std::function<void(const std::string&)> onFailed;
    // A sentence for the user.
    std::function<void(const std::string&)> onError;
    // (the live session that blocks a start, a retry of that start, the
    // answer when the user keeps it: the start then ends without a session).
    std::function<void(const std::string&, std::function<void()>, std::function<void()>)> onSessionAlreadyLive;

    // Applies a control to the live session in `state`. A control the
    // state does not allow completes with false at once and calls no hook.
    void author(SessionControl control, const std::string& sessionId, const std::string& state, Completion completion = {});
    // Ends the session with an outcome code, from any state.
    void complete(const std::string& sessionId, const std::string& outcome, Completion completion = {});
    // Records a recovery move (and a pause after it when asked).
    void recover(const std::string& sessionId, std::optional<StuckReason> reason, const std::optional<std::string>& suggestion, bool thenPause,
        Completion completion = {});
    // Learns this device's highest sequence number of the session ahead of
    // the first command.
    void warm(const std::string& sessionId);
    // Sends events built by the caller, who has called onWillAuthor itself.
    void authorEvents(std::vector<nlohmann::json> events, const std::string& sessionId, const std::string& optimisticState, Completion completion = {});

    // Asks the backend to start a session on the commitment. `onStarted`
    // gets the new id, or nothing; at most once. A refusal because another
    // session is live goes to onSessionAlreadyLive with a retry when
    // `allowRecovery` is set (the retry itself allows none); until then
    // `onStarted` waits, and a declined offer hands it nothing.
    void start(const std::string& commitmentId, std::optional<SessionPreparationDraft> preparation, bool allowRecovery, OnStarted onStarted);

    // The highest number reserved for the session, when known.
    std::optional<std::int64_t> reservedSeq(const std::string& sessionId) const;

private:
    struct Row {
        std::string id;
        std::int64_t seq = 0;
        nlohmann::json event;
        std::int64_t atMs = 0;
    };

    void withToken(std::function<void(SessionController&, std::optional<std::string>)> then);
    void send(std::vector<nlohmann::json> events, const std::string& sessionId, const std::string& optimisticState, const std::string& token,
        Completion completion);
    // Hands the base (the numbers reserved are base + 1 … base + count), or
    // nothing when this device's highest number could not be read.
    void reserveSeqs(const std::string& sessionId, int count, const std::string& token, std::function<void(std::optional<std::int64_t>)> then);
    void fetchMaxSeq(const std::string& sessionId, const std::string& token, int attemptsLeft, std::function<void(std::optional<std::int64_t>)> then);
    void authorEventsDirect(std::vector<Row> rows, std::size_t next, bool retried, const std::string& sessionId, const std::string& optimisticState,
        const std::string& token, Completion completion);
    void failed(const std::string& sessionId, const std::string& message, const Completion& completion);

    std::shared_ptr<SupabaseClient> supa_;
    MainQueue& queue_;
    const Clock& clock_;
    std::map<std::string, std::int64_t> macSeq_; // per session; entries only grow and are never removed
};
