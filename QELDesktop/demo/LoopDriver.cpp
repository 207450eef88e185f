/*
 * Drives the demo's AssistantModel and two presence records phase by phase. apply runs each
 * phase's step once. It replaces the model on arrival and holds the turn the model sends in
 * pending_ until the proposal phase calls it with the canned reply. setTyped fills the composer
 * during typing, and jump replays the steps from the start up to a target, for seeking.
 */
#include "demo/LoopDriver.h"

#include "coach/AssistantModel.h"
#include "demo/LoopFixture.h"
#include "demo/LoopSchedule.h"
#include "kit/DisplayOptions.h"

#include <algorithm>
#include <string_view>
#include <utility>

LoopDriver::LoopDriver(MainQueue& queue, const Clock& clock, const DisplayOptions& display)
    : queue_(queue), clock_(clock), display_(display)
{
    // Made here, not in the list: its turns are guarded by `lifetime_`.
    model_ = fresh();
}

LoopDriver::~LoopDriver()
{
    // Dropped uncalled: the model that asked goes with the driver.
    pending_ = nullptr;
}

std::unique_ptr<AssistantModel> LoopDriver::fresh()
{
    return LoopFixture::model(queue_, clock_, display_, lifetime_.guard([this](AssistantActions::TurnCompletion done) {
        pending_ = std::move(done); // replaces, uncalled, any earlier one
    }));
}

void LoopDriver::apply(LoopPhase phase)
{
    // Callers may repeat the same phase on every tick; only a change of phase runs a step.
    if (applied_ == phase) return;
    applied_ = phase;
    switch (phase) {
    case LoopPhase::commitArrive: {
        // The old model is torn down and its held turn dropped first. Subscribers are then told
        // while the old model still exists, and only after that is it destroyed and the fresh one
        // begun with empty input.
        model_->teardown();
        pending_ = nullptr;
        auto old = std::exchange(model_, fresh());
        replaced_.notify();
        old.reset();
        model_->begin();
        model_->setInput("");
        card_.setShown(false);
        bar_.setShown(true);
        break;
    }
    case LoopPhase::commitThinking:
        model_->setInput(LoopSchedule::kTypedLine);
        model_->send();
        break;
    case LoopPhase::commitProposal:
        // The completion is taken out of pending_ before it runs, so it is called at most once.
        // With no turn held, nothing happens.
        if (auto done = std::exchange(pending_, nullptr)) done(LoopFixture::cannedReply(), std::nullopt);
        break;
    case LoopPhase::protectRetract:
        bar_.setShown(false);
        break;
    case LoopPhase::recoverCard:
        model_->announceDrift(LoopFixture::offer(), "YouTube", "");
        card_.setShown(true);
        break;
    case LoopPhase::recoverAnswered:
        model_->driftChoose(DriftChoice::Kind::back);
        break;
    case LoopPhase::recoverLeave:
        card_.setShown(false);
        break;
    case LoopPhase::commitTyping:
    case LoopPhase::protectWork:
    case LoopPhase::recoverTab:
    case LoopPhase::improveRecap:
        break;
    }
}

void LoopDriver::setTyped(int count)
{
    // In any other phase the composer is left as the phase steps set it.
    if (applied_ != LoopPhase::commitTyping && applied_ != LoopPhase::commitArrive) return;
    const std::string_view line = LoopSchedule::kTypedLine;
    // The count is clamped: −3 shows nothing, 5 shows the first five characters, and anything past
    // the end shows the whole line. Equal text is not set again.
    const auto text = std::string(line.substr(0, static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(line.size())))));
    if (model_->state().input == text) return;
    model_->setInput(text);
}

void LoopDriver::jump(LoopPhase target)
{
    // Clearing applied_ keeps the first step from being skipped as a repeat. Phases compare in
    // script order, so the loop stops after `target`. For example, jumping to commitProposal makes
    // a fresh model, types the full line, sends it and answers it.
    applied_.reset();
    for (const auto phase : LoopPhases::all) {
        if (phase > target) break;
        apply(phase);
        if (phase == LoopPhase::commitTyping) setTyped(static_cast<int>(std::string_view(LoopSchedule::kTypedLine).size()));
    }
}
