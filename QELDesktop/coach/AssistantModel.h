#pragma once

#include "coach/AssistantActions.h"
#include "coach/AssistantWorkingFacts.h"
#include "coach/Typewriter.h"
#include "onboarding/screens/FirstSession.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Signal.h"
#include "platform/TimerHandle.h"
#include "session/Away.h"
#include "shaping/ShapedProposal.h"
#include "workspace/launch/WorkspaceCandidate.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

class DisplayOptions;

// The state behind the floating coach card: what it shows, the transcript
// and the proposals, and the dismiss clock that closes a card that needs no
// answer, never while the user is busy with it. It reaches the program only
// through its action table and the callbacks its owners install. Nothing of
// it is stored.
//
// Main thread. `onChanged` fires after each operation that changed what the
// card shows. The clock, its held watch and the typewriter are members, so
// destroying the model cancels them.
class AssistantModel {
public:
    enum class Phase { listening, transcribing, thinking, speaking, proposing, settled };
    enum class ClockKind { rest, beat };

    struct AckBeat {
        std::string line;
        bool operator==(const AckBeat&) const = default;
    };
    struct GuidedNote {
        FirstSession::Hint hint = FirstSession::Hint::tidyUp;
        std::string title;
        std::string body;
        bool operator==(const GuidedNote&) const = default;
    };
    struct OverBeat {
        std::string over;
        std::string work;
        bool operator==(const OverBeat&) const = default;
    };
    struct WorkspaceAskBeat {
        std::string label;
        std::string work;
        bool operator==(const WorkspaceAskBeat&) const = default;
    };
    // An act waiting for the user's confirmation.
    struct PendingAct {
        struct Delete {
            std::string id;
            std::string title;
            bool operator==(const Delete&) const = default;
        };
        struct Edit {
            std::string id;
            std::string field;
            std::string fieldLabel;
            std::string value;
            bool operator==(const Edit&) const = default;
        };
        struct Batch {
            std::vector<std::string> lines;
            bool destructive = false;
            bool operator==(const Batch&) const = default;
        };
        struct MoveDone {
            bool operator==(const MoveDone&) const = default;
        };
        std::variant<Delete, Edit, Batch, MoveDone> act;
        bool operator==(const PendingAct&) const = default;

        // The confirmation line the card shows.
        std::string question() const;
    };
    // Proposals set aside while the card shows something else.
    struct ParkedProposal {
        std::vector<ShapedProposal> proposals;
        std::vector<std::string> itemIds;
        std::vector<std::string> observedTools;
        std::optional<int> slotsLeft;
        std::vector<std::map<std::string, std::string>> turns;
        std::string say;
        int changesUsed = 0;
        std::optional<std::string> account;
        WallTime at;
    };

    // What the card renders.
    struct State {
        Phase phase = Phase::speaking;
        std::string input;
        double level = 0;
        std::string sent;
        std::string reasoning;
        std::vector<ShapedProposal> proposals;
        std::optional<int> slotsLeft;
        std::vector<std::string> observedTools;
        int changesUsed = 0;
        std::set<std::string> changed;
        int composerFocus = 0;
        std::vector<std::string> thinkingPhrases;
        AssistantWorkingFacts working;
        int elapsed = 0;
        std::optional<PendingAct> pendingAct;
        std::vector<std::string> coachOptions;
        std::optional<std::string> error;
        std::string hint;
        std::string catchHint;
        bool busy = false;
        std::optional<Away::Return> away;
        std::optional<WorkspaceAskBeat> workspaceAsk;
        std::optional<OverBeat> overAsk;
        bool stillThere = false;
        std::optional<GuidedNote> guidedNote;
        std::optional<AckBeat> ack;
        std::optional<std::string> awayOver;
        bool hovering = false;
        bool coachWaiting = false;
        bool workingExpanded = false;
        bool usingFallback = false;
        // The failed kind of result line shows; the card stays.
        bool hasFailedResult = false;
    };

    static constexpr Seconds kTranscriptLife{300.0};
    static constexpr std::size_t kTranscriptKeep = 12;
    static constexpr Seconds kHeldPoll{1.0};
    static constexpr Seconds kSignedOutBeat{4.0};
    static constexpr Seconds kConfirmBeat{5.0};
    static constexpr Seconds kResumedBeat{1.8};
    static constexpr const char* kAsk = "What do you want to get done?";
    static constexpr const char* kComposerHint = "Type it, or press the mic to talk.";
    static constexpr const char* kSignedOut = "Sign in on the main window and I\u2019ll be right here.";
    static constexpr const char* kProposalSay = "Here\u2019s what that comes to.";

    AssistantModel(MainQueue& queue, const Clock& clock, const DisplayOptions& display, AssistantActions actions);
    AssistantModel(const AssistantModel&) = delete;
    AssistantModel& operator=(const AssistantModel&) = delete;

    // The table is replaced whole, never slot by slot.
    void setActions(AssistantActions actions) { actions_ = std::move(actions); }
    const AssistantActions& actions() const { return actions_; }

    const State& state() const { return state_; }
    Typewriter& writer() { return writer_; }
    const std::vector<std::map<std::string, std::string>>& turns() const { return turns_; }
    const std::optional<ParkedProposal>& parked() const { return parked_; }
    std::optional<std::pair<Seconds, ClockKind>> pendingClock() const { return pendingClock_; }
    [[nodiscard]] Subscription onChanged(std::function<void()> handler) { return changed_.subscribe(std::move(handler)); }

    // Installed by the coach panel.
    std::function<void()> onDismiss;
    std::function<bool()> pointerIsOverCard;
    // Installed by the application.
    std::function<void()> onStillThereConfirmed;
    std::function<void(int minutes)> onExtend;
    std::function<void()> onLandIt;
    std::function<void(bool acknowledged)> onGuidedNoteClosed;

    // Derived values.
    bool isWorking() const;
    bool mayRest() const;
    bool mayLeaveAfterBeat() const;
    bool isUninvitedAsk() const;
    bool hasInput() const;

    // ---- Opening and closing the card
    void begin();
    void dismiss();
    void teardown();
    void clearCoachState();

    // ---- The dismiss clock
    void arm(Seconds delay, ClockKind kind);
    void scheduleDismiss(Seconds delay);
    void cancelClock();
    // The card view: the pointer entered or left; a pending clock starts
    // its full delay again.
    void setHovering(bool hovering);
    void setInput(std::string text);

    // ---- Uninvited cards
    void announceGuidedNote(GuidedNote note);
    void announceOver(std::string over, std::string work);
    void announceStillThere();
    void announceAway(Away::Return ret, double ranSeconds, std::optional<std::string> over);
    void announceWorkspaceAsk(std::string label, std::string work);
    void gotItGuidedNote();
    void withdrawGuidedNote();
    void answerOver(int extendByMinutes);
    void answerOverKeepGoing();
    void answerOverLand();
    void answerStillThere();
    void resumeAway(std::optional<int> extendByMinutes);
    void stopAway();
    void answerWorkspaceAsk(WorkspaceCandidateDecision decision);
    void stopAskingWorkspace();
    void clearWorkspaceAsk();
    // A one-line acknowledgement that closes the card 5 s later.
    void confirm(const std::string& line);

    // ---- Proposals
    // Offered by a turn reply.
    void offerProposals(std::vector<ShapedProposal> proposals, std::vector<std::string> itemIds, std::vector<std::string> observedTools,
        std::optional<int> slotsLeft, std::string say);
    void park();
    void proposalAnswered();
    // The coach's words join the transcript (expired first, the last 12 kept).
    void noteZelkorSaid(const std::string& line);

private:
    enum class Opening { guidedNote, over, stillThere, away, workspaceAsk };
    void open(Opening opening, const std::string& line);
    void restore(ParkedProposal parked);
    void clearQuestionGroup();
    bool mayFire(ClockKind kind);
    void watchHeld(ClockKind kind, Seconds delay);
    void type(const std::string& line);
    void changed() { changed_.notify(); }

    MainQueue& queue_;
    const Clock& clock_;
    AssistantActions actions_;
    State state_;
    Typewriter writer_;

    std::vector<std::map<std::string, std::string>> turns_;
    std::vector<std::string> proposalItemIds_;
    std::optional<ParkedProposal> parked_;
    std::string proposalSay_;
    WallTime proposalAt_{};
    std::optional<std::string> proposalAccount_;
    std::optional<std::vector<ShapedProposal>> priorProposals_;
    std::string coachSay_;
    std::optional<std::string> coachAsk_;
    std::string typedBefore_;
    std::vector<std::string> dropped_;
    std::vector<AssistantIntent> pendingIntents_; // acts of the reply still to run
    std::optional<std::string> turnId_;
    std::optional<std::string> awaitingResultType_;
    std::optional<WallTime> workspaceAskAt_;
    WallTime lastTurnAt_{};
    std::optional<std::string> turnsAccount_; // whose conversation the transcript is
    std::optional<std::pair<Seconds, ClockKind>> pendingClock_;

    Signal<> changed_;
    // Members, so their work may capture `this`.
    TimerHandle dismissWork_;
    TimerHandle heldWatch_;
    TimerHandle elapsedTimer_;
};
