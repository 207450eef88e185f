#pragma once

#include "backend/TokenProvider.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "records/RecoveryProposal.h"
#include "records/SessionView.h"
#include "session/CoachStream.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class SessionController;
class SupabaseClient;
class ZelkorDidLog;

// The user's actions on the live session's steps: ask the coach for a way
// out when stuck (always exactly one proposal, the fixed tip when the coach
// gives none), take that move, make a text the step the session stands on,
// finish the standing step, and ask the coach for the next one. Step lists
// change only through the backend's guarded read-modify-write.
//
// Main thread. Owned through a shared_ptr; answers hold it weakly.
class MoveActions : public std::enable_shared_from_this<MoveActions> {
public:
    static constexpr const char* kTakeFailed = "Couldn’t reach Zelkor. Check your connection and try again.";
    static constexpr const char* kCompleteFailed = "Couldn't save that step. Press Done again.";
    static constexpr const char* kNextFailed = "Couldn't reach the coach. Ask for the next step again in a moment.";
    static constexpr std::size_t kNoteLimit = 300;
    static constexpr std::size_t kSuggestedKept = 5;
    static constexpr std::size_t kCompletedKept = 8;

    using Notice = std::function<void(std::optional<std::string>)>;

    struct Hooks {
        std::function<std::optional<SessionView::Active>()> live;
        // The account's switch for coach AI.
        std::function<bool()> aiEnabled;
        // The tracker's live focus facts.
        std::function<std::optional<nlohmann::json>()> liveFocus;
        std::function<void()> refreshReaderSoon;
        // Lets the coach card go a while after a finished step.
        std::function<void()> armCoachDismissAfterAct;
        // Streams the coach's reply; unset: every request waits for the whole reply.
        CoachStream::Open openStream;
    };

    MoveActions(std::shared_ptr<SupabaseClient> supa, std::shared_ptr<SessionController> controller, ZelkorDidLog& did, MainQueue& queue,
        const Clock& clock);

    TokenProvider tokenProvider;
    Hooks hooks;

    void stuckMove(StuckReason reason, const std::optional<std::string>& note, std::optional<RecoveryStreamSink> sink,
        std::function<void(RecoveryProposal)> completion);
    void takeMove(std::optional<StuckReason> reason, const std::optional<std::string>& text, bool thenPause, Notice completion);
    void acceptMove(const std::optional<std::string>& text, const std::string& commitmentId, const std::optional<std::string>& firstAction);
    void completeMove(const std::optional<std::string>& moveId, const std::string& text, Notice completion);
    void askNextMove(Notice completion);

    // The request bodies (pure).
    static std::string_view category(StuckReason reason);
    static nlohmann::json recoverySnapshot(const SessionView::Active& session, StuckReason reason, const std::optional<std::string>& note,
        const std::optional<nlohmann::json>& focus, WallTime now);
    static nlohmann::json nextMoveSnapshot(const SessionView::Active& session, const std::vector<std::string>& done,
        const std::optional<nlohmann::json>& focus, WallTime now);

private:
    std::optional<SessionView::Active> live() const;
    // `body` with a token on the main queue, or `none` there without one.
    void withToken(std::function<void()> none, std::function<void(MoveActions&, const std::string&)> body);
    void askRecovery(const nlohmann::json& snapshot, StuckReason reason, const std::string& token, std::function<void(RecoveryProposal)> completion);
    void streamRecovery(const nlohmann::json& snapshot, StuckReason reason, const std::string& token, RecoveryStreamSink sink,
        std::function<void(RecoveryProposal)> completion);
    void nextMove(const std::string& commitmentId, const std::vector<std::string>& done, const std::string& token, Notice completion);

    std::shared_ptr<SupabaseClient> supa_;
    std::shared_ptr<SessionController> controller_;
    ZelkorDidLog& did_;
    MainQueue& queue_;
    const Clock& clock_;
    std::unique_ptr<CoachStream> liveRecoveryStream_;
};
