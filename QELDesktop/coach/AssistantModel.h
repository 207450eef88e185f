#pragma once

#include "coach/AssistantActions.h"
#include "coach/AssistantWorkingFacts.h"
#include "coach/CoachResultLine.h"
#include "coach/CoachStepResult.h"
#include "coach/CoachUndo.h"
#include "coach/Typewriter.h"
#include "coach_panel/SpeechStream.h"
#include "commitments/Scheduler.h"
#include "interventions/DriftBeat.h"
#include "interventions/InterventionCardModel.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Signal.h"
#include "platform/TimerHandle.h"
#include "platform/WeakGuard.h"
#include "records/Away.h"
#include "records/CoachPrepare.h"
#include "records/FirstSession.h"
#include "shaping/ShapedProposal.h"
#include "workspace/model/WorkspaceCandidate.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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
class AssistantModel final : public InterventionCardModel {
public:
    enum class ClockKind { rest, beat };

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
        std::vector<CoachResultLine> results;
        std::optional<CoachUndo> undoOffer;
        std::optional<CoachPrepare> prepare;
        std::optional<Scheduler::Due> scheduled;
        std::optional<DriftBeat> drift;
    };

    // What the model needs of its surroundings besides the table: the
    // clock text of a planned time, and the sound cues (silent until the
    // sounds exist).
    struct Hooks {
        std::function<std::optional<std::string>(std::string_view time)> clockLabel;
        std::function<void(const std::string& cue)> playSound;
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
    static constexpr const char* kDriftTalkHint = "Say what this is. The session is waiting.";
    static constexpr const char* kSayAgainHint = "Say it again, or type it.";
    static constexpr const char* kCouldNotShape = "Couldn\u2019t shape that. Try saying it another way.";
    static constexpr Seconds kActBeat{2.2};
    static constexpr Seconds kAddedBeat{2.6};
    static constexpr Seconds kUndoBeat{10.0};
    static constexpr Seconds kWorkingRest{30.0};

    AssistantModel(MainQueue& queue, const Clock& clock, const DisplayOptions& display, AssistantActions actions, Hooks hooks = {});
    AssistantModel(const AssistantModel&) = delete;
    AssistantModel& operator=(const AssistantModel&) = delete;

    // The table is replaced whole, never slot by slot.
    void setActions(AssistantActions actions) { actions_ = std::move(actions); }
    const AssistantActions& actions() const { return actions_; }
    // Live dictation; none: words are always recorded and transcribed. The
    // stream outlives the model.
    void setSpeech(SpeechStream* speech) { speech_ = speech; }

    const State& state() const { return state_; }
    Typewriter& writer() { return writer_; }
    const std::vector<std::map<std::string, std::string>>& turns() const { return turns_; }
    const std::optional<ParkedProposal>& parked() const { return parked_; }
    std::optional<std::pair<Seconds, ClockKind>> pendingClock() const { return pendingClock_; }
    bool dismissScheduled() const { return dismissWork_.pending(); }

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
    bool hasInput() const;
    bool hasFailedResult() const;
    bool exceedsDayCapacity() const;
    std::optional<std::string> capacityLine() const;
    bool canRequestChange() const;
    std::set<std::string> changedFields(const ShapedProposal& proposal) const;
    std::string sourceText() const;

    // ---- What the intervention card reads and asks
    Phase phase() const override { return state_.phase; }
    bool busy() const override { return state_.busy; }
    std::optional<DriftBeat> drift() const override { return state_.drift; }
    std::optional<WorkspaceAskBeat> workspaceAsk() const override { return state_.workspaceAsk; }
    // When the workspace question was put up; none before the first.
    std::optional<WallTime> workspaceAskAt() const { return workspaceAskAt_; }
    std::optional<OverBeat> overAsk() const override { return state_.overAsk; }
    bool stillThere() const override { return state_.stillThere; }
    std::optional<GuidedNote> guidedNote() const override { return state_.guidedNote; }
    std::optional<AckBeat> ack() const override { return state_.ack; }
    std::optional<std::string> error() const override { return state_.error; }
    std::string hint() const override { return state_.hint; }
    std::string catchHint() const override { return state_.catchHint; }
    double level() const override { return state_.level; }
    bool usingFallback() const override { return state_.usingFallback; }
    std::string reasoning() const override { return state_.reasoning; }
    std::vector<std::string> thinkingPhrases() const override { return state_.thinkingPhrases; }
    std::string typedLine() const override { return writer_.target(); }
    void setStillThere(bool on) override;
    void stillThereConfirmed() override;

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
    // The working panel's disclosure; it stays as left for the model's life.
    void toggleWorkingExpanded();
    // The card's change button: clears the error and moves the keyboard to
    // the composer, while a change may still be asked for.
    void requestChange();

    // ---- Uninvited cards
    void announceGuidedNote(GuidedNote note);
    void announceOver(std::string over, std::string work);
    void announceStillThere();
    void announceAway(Away::Return ret, double ranSeconds, std::optional<std::string> over);
    void announceWorkspaceAsk(std::string label, std::string work);
    void gotItGuidedNote() override;
    void withdrawGuidedNote();
    void answerOver(int extendByMinutes) override;
    void answerOverKeepGoing() override;
    void answerOverLand() override;
    void answerStillThere();
    void resumeAway(std::optional<int> extendByMinutes);
    void stopAway();
    void answerWorkspaceAsk(WorkspaceCandidateDecision decision) override;
    void stopAskingWorkspace() override;
    void clearWorkspaceAsk();
    // A one-line acknowledgement that closes the card 5 s later.
    void confirm(const std::string& line) override;
    // A scheduled item fell due; the card goes 18 s later unless held.
    void announce(Scheduler::Due due);
    void startScheduled();
    // How a start went, as the card shows it.
    void report(const StartOutcome& outcome, bool sayOnSuccess, Seconds dismissAfter);

    // ---- The drift card
    void announceDrift(DriftOffer offer, std::string label, const std::string& carrying);
    void driftChoose(DriftChoice::Kind kind) override;
    void answerAlways(bool always) override;
    // A talked-through drift the coach's reply closes; true when it did.
    bool landDriftTurn(const AssistantTurnResult& result);

    // ---- Proposals
    // Offered by a turn reply.
    void offerProposals(std::vector<ShapedProposal> proposals, std::vector<std::string> itemIds, std::vector<std::string> observedTools,
        std::optional<int> slotsLeft, std::string say);
    void park();
    void proposalAnswered();
    void setMinutes(const std::string& id, std::optional<int> minutes);
    void setField(const std::string& id, const std::string& key, const std::string& text);
    void setWorkspace(const std::string& id, const std::vector<std::string>& apps, const std::vector<std::string>& sites);
    void dropProposal(const std::string& id);
    void reshape();
    void addProposals(bool startFirst);
    void choosePrepare(CoachLaunchChoice choice);
    // The prepare card's "Edit setup…": the main window's start sheet takes
    // the commitment over and the card goes. Nothing once the card is gone.
    void editPrepare();
    void handOffCut();

    // ---- A turn
    void dispatchTurn();
    // An answer chip sent as the user's next words.
    void choose(const std::string& option);
    void startElapsed();
    // A remark to the coach, written as the user's, ahead of the next turn.
    void noteForCoach(const std::string& text);

    // ---- Acts
    void run(const std::vector<AssistantIntent>& intents);
    void execute(std::vector<AssistantIntent> intents, bool offerUndo);
    void confirmAct();
    void cancelAct();
    void undo();

    // ---- The composer and dictation (recorded; live words come with a recogniser)
    void toggleMic();
    void send();
    void stopAndSend() override;
    void summonAgain();
    void heard(const std::string& text);
    // The coach's words join the transcript (expired first, the last 12 kept).
    void noteZelkorSaid(const std::string& line);

private:
    enum class Opening { guidedNote, scheduled, over, stillThere, away, workspaceAsk };
    void open(Opening opening, const std::string& line);
    void restore(ParkedProposal parked);
    void clearQuestionGroup();
    bool mayFire(ClockKind kind);
    void watchHeld(ClockKind kind, Seconds delay);
    void type(const std::string& line);
    void changed() { announceChange(); }
    void closeActState(Seconds delay);
    // Empties the composer and the coach's pending words, options and wait.
    void clearExchange();
    void settleDriftComposer();
    void holdWhileWorking();
    void replied(std::optional<AssistantTurnResult> result, std::optional<std::string> sentence);
    void showProposals(const AssistantTurnResult& result);
    void plainReply(const AssistantTurnResult& result);
    void perform(const AssistantIntent& intent, std::function<void(CoachStepResult)> then);
    void performWrite(const AssistantIntent& intent, const std::string& commitmentId, CoachWrite write,
        std::function<std::string(std::string)> finishLine, std::function<void(CoachStepResult)> then);
    void performCreateWorkspace(const AssistantIntent::CreateWorkspace& act, std::string type, std::function<void(CoachStepResult)> then);
    void runOne(const AssistantIntent& intent);
    void executeFrom(std::vector<AssistantIntent> intents, std::vector<CoachStepResult> results, bool offerUndo);
    void finishExecution(std::vector<CoachStepResult> results, bool offerUndo);
    void confirmedSingle(const std::optional<std::string>& error, const char* sentence);
    void answerAwaited(const std::optional<std::string>& error);
    void undoStep(const CoachUndoStep& step, std::function<void(bool ok)> done);
    void undoFrom(std::vector<CoachUndoStep> steps, std::size_t next, std::vector<std::string> failed);
    static std::string undoLabel(const CoachUndoStep& step);
    void afterDictation(std::optional<std::string> text, std::optional<std::string> error);
    void fallbackListen();
    void liveListen();
    // Leaving listening: the live stream stops and a recording is thrown away.
    void cancelListening();
    void appendTurn(std::string role, std::string text);

    MainQueue& queue_;
    const Clock& clock_;
    AssistantActions actions_;
    Hooks hooks_;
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
    std::string driftSubjectLabel_;
    // Members, so their work may capture `this`.
    TimerHandle dismissWork_;
    TimerHandle heldWatch_;
    TimerHandle elapsedTimer_;
    SpeechStream* speech_ = nullptr;
    // Last: completions of slots check it, so they do nothing once the model is gone.
    LifetimeToken lifetime_;
};
