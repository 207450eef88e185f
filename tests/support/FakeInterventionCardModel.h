/*
 * Stands in for the coach card's model, with every published value read straight from a public
 * field that a test sets, then announced by calling changed(). Each action the card can take is
 * appended to `calls` as one text line. Enum arguments are written as their integer values. Only
 * confirm and setStillThere change published state, and both announce the change themselves.
 */
#pragma once

#include "interventions/InterventionCardModel.h"

#include <string>
#include <vector>

// A coach model whose published state a test sets field by field (then
// calls changed()); every action is recorded as one line in `calls` and
// changes nothing else, except `confirm`, which puts up the acknowledgement
// as the real model does.
class FakeInterventionCardModel final : public InterventionCardModel {
public:
    // Each getter returns its field as it stands, so a test sees exactly what it set, without any
    // derivation or checks between fields.
    Phase phase() const override { return phaseValue; }
    bool busy() const override { return busyValue; }
    std::optional<DriftBeat> drift() const override { return driftValue; }
    std::optional<WorkspaceAskBeat> workspaceAsk() const override { return workspaceValue; }
    std::optional<OverBeat> overAsk() const override { return overValue; }
    bool stillThere() const override { return stillThereValue; }
    std::optional<GuidedNote> guidedNote() const override { return noteValue; }
    std::optional<AckBeat> ack() const override { return ackValue; }
    std::optional<std::string> error() const override { return errorValue; }
    std::string hint() const override { return hintValue; }
    std::string catchHint() const override { return catchHintValue; }
    double level() const override { return levelValue; }
    bool usingFallback() const override { return fallbackValue; }
    std::string reasoning() const override { return reasoningValue; }
    std::vector<std::string> thinkingPhrases() const override { return phrasesValue; }
    std::string typedLine() const override { return typed; }

    // The kind is recorded as its integer value, so a test compares against a cast: a kind whose
    // value is 2 gives "driftChoose 2".
    void driftChoose(DriftChoice::Kind kind) override { calls.push_back("driftChoose " + std::to_string(int(kind))); }
    void answerAlways(bool always) override { calls.push_back(always ? "answerAlways yes" : "answerAlways no"); }
    void stopAndSend() override { calls.push_back("stopAndSend"); }
    // The decision is recorded as its integer value, in the same way as driftChoose.
    void answerWorkspaceAsk(WorkspaceCandidateDecision decision) override
    {
        calls.push_back("answerWorkspaceAsk " + std::to_string(int(decision)));
    }
    void stopAskingWorkspace() override { calls.push_back("stopAskingWorkspace"); }
    void answerOver(int minutes) override { calls.push_back("answerOver " + std::to_string(minutes)); }
    void answerOverLand() override { calls.push_back("answerOverLand"); }
    void answerOverKeepGoing() override { calls.push_back("answerOverKeepGoing"); }
    void gotItGuidedNote() override { calls.push_back("gotItGuidedNote"); }
    // Records the line, then publishes it as the acknowledgement and announces the change, so an
    // observer sees the ack in the same turn as the call.
    void confirm(const std::string& line) override
    {
        calls.push_back("confirm " + line);
        ackValue = AckBeat{line};
        changed();
    }
    // Changes the published flag and announces it, but adds nothing to `calls`, so tests check
    // this through stillThere() rather than the log.
    void setStillThere(bool on) override
    {
        stillThereValue = on;
        changed();
    }
    void stillThereConfirmed() override { calls.push_back("stillThereConfirmed"); }

    // Tests call this after setting fields by hand, since setting a field alone tells no observer.
    void changed() { announceChange(); }

    // Defaults describe a settled, idle card with nothing asked and an empty history.
    Phase phaseValue = Phase::settled;
    bool busyValue = false;
    std::optional<DriftBeat> driftValue;
    std::optional<WorkspaceAskBeat> workspaceValue;
    std::optional<OverBeat> overValue;
    bool stillThereValue = false;
    std::optional<GuidedNote> noteValue;
    std::optional<AckBeat> ackValue;
    std::optional<std::string> errorValue;
    std::string hintValue;
    std::string catchHintValue;
    double levelValue = 0;
    bool fallbackValue = false;
    std::string reasoningValue;
    std::vector<std::string> phrasesValue;
    std::string typed;
    // Appended in call order and never cleared by the fake, so a test can check both which actions
    // ran and their order.
    std::vector<std::string> calls;
};
