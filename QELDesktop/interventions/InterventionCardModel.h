#pragma once

#include "interventions/DriftBeat.h"
#include "platform/Signal.h"
#include "records/FirstSession.h"
#include "workspace/model/WorkspaceCandidate.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the intervention card reads of the coach model and what it asks of
// it: the published state of an unsummoned ask, its beat values, the
// answers and a change signal. The coach model implements it; the card
// holds no state of its own. Main thread only.
class InterventionCardModel {
public:
    enum class Phase { listening, transcribing, thinking, speaking, proposing, settled };

    // The question whether an app or site belongs to the work.
    struct WorkspaceAskBeat {
        std::string label; // the app or site asked about
        std::string work; // the commitment's name
        bool operator==(const WorkspaceAskBeat&) const = default;
    };
    // How far a session has run past its plan, as display text.
    struct OverBeat {
        std::string over;
        std::string work;
        bool operator==(const OverBeat&) const = default;
    };
    // A note of the guided first session.
    struct GuidedNote {
        FirstSession::Hint hint = FirstSession::Hint::tidyUp;
        std::string title;
        std::string body;
        bool operator==(const GuidedNote&) const = default;
    };
    // The one line shown after an answer.
    struct AckBeat {
        std::string line;
        bool operator==(const AckBeat&) const = default;
    };

    virtual ~InterventionCardModel() = default;

    virtual Phase phase() const = 0;
    virtual bool busy() const = 0; // a coach turn or act is in flight
    virtual std::optional<DriftBeat> drift() const = 0;
    virtual std::optional<WorkspaceAskBeat> workspaceAsk() const = 0;
    virtual std::optional<OverBeat> overAsk() const = 0;
    virtual bool stillThere() const = 0;
    virtual std::optional<GuidedNote> guidedNote() const = 0;
    virtual std::optional<AckBeat> ack() const = 0;
    virtual std::optional<std::string> error() const = 0;
    virtual std::string hint() const = 0;
    virtual std::string catchHint() const = 0;
    virtual double level() const = 0; // the microphone level
    virtual bool usingFallback() const = 0; // dictation records, no live words
    virtual std::string reasoning() const = 0;
    virtual std::vector<std::string> thinkingPhrases() const = 0;
    // The whole line last given to the typewriter, not the revealed part.
    virtual std::string typedLine() const = 0;

    virtual void driftChoose(DriftChoice::Kind kind) = 0;
    virtual void answerAlways(bool always) = 0;
    virtual void stopAndSend() = 0;
    virtual void answerWorkspaceAsk(WorkspaceCandidateDecision decision) = 0;
    virtual void stopAskingWorkspace() = 0;
    virtual void answerOver(int minutes) = 0;
    virtual void answerOverLand() = 0;
    virtual void answerOverKeepGoing() = 0;
    virtual void gotItGuidedNote() = 0;
    virtual void confirm(const std::string& line) = 0;
    // The still-there answer: the card clears the flag itself and then
    // runs the delegate's callback when one is set.
    virtual void setStillThere(bool on) = 0;
    virtual void stillThereConfirmed() = 0;

    // A drift, a question, a note or an acknowledgement is up.
    bool isUninvitedAsk() const
    {
        return drift() || workspaceAsk() || overAsk() || guidedNote() || stillThere() || ack();
    }

    // Fires after any published value changed.
    [[nodiscard]] Subscription onChanged(std::function<void()> handler) { return changed_.subscribe(std::move(handler)); }

protected:
    void announceChange() { changed_.notify(); }

private:
    Signal<> changed_;
};
