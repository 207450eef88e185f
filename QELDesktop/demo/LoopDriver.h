#pragma once

#include "coach/AssistantActions.h"
#include "coach_panel/BarPresence.h"
#include "demo/LoopPhase.h"
#include "platform/Signal.h"
#include "platform/WeakGuard.h"

#include <memory>
#include <optional>

class AssistantModel;
class Clock;
class DisplayOptions;
class MainQueue;

// Plays the loop demo's script on a real coach model and the two cards'
// presence records: each phase becomes the operations a user would have
// caused, once. The model's turns are answered locally, so nothing reaches
// the backend. The turn the model sends is held from the thinking phase
// until the proposal phase answers it; at most one is held, and a replaced
// or dropped one is never called.
//
// Main thread. The model hands its turn over synchronously while `send`
// runs. Destroying the driver destroys the model and drops the held turn;
// a turn handed over later finds nothing to fill.
class LoopDriver {
public:
    LoopDriver(MainQueue& queue, const Clock& clock, const DisplayOptions& display);
    ~LoopDriver();
    LoopDriver(const LoopDriver&) = delete;
    LoopDriver& operator=(const LoopDriver&) = delete;

    AssistantModel& model() { return *model_; }
    BarPresence& bar() { return bar_; }
    BarPresence& card() { return card_; }
    std::optional<LoopPhase> applied() const { return applied_; }
    bool hasPending() const { return static_cast<bool>(pending_); }

    // Runs one phase's step, unless it was the last one run.
    void apply(LoopPhase phase);
    // Shows the first `count` characters of the typed line in the composer,
    // only while arriving or typing.
    void setTyped(int count);
    // Replays every step from the start of the cycle up to `target`.
    void jump(LoopPhase target);

    // Called after the model was replaced by a fresh one, while the old one
    // still exists: views over the old model let go of it here.
    [[nodiscard]] Subscription onModelReplaced(std::function<void()> handler) { return replaced_.subscribe(std::move(handler)); }

private:
    std::unique_ptr<AssistantModel> fresh();

    MainQueue& queue_;
    const Clock& clock_;
    const DisplayOptions& display_;
    BarPresence bar_{200};
    BarPresence card_{200};
    std::unique_ptr<AssistantModel> model_;
    std::optional<LoopPhase> applied_;
    AssistantActions::TurnCompletion pending_;
    Signal<> replaced_;
    LifetimeToken lifetime_; // last: a turn handed over after destruction is dropped
};
