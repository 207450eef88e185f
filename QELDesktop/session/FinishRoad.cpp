/*
 * Runs both ways of finishing the live session: the Finish press opens the close-out and hands it
 * callbacks that end the session later, while the coach's outcome ends it at once. Both pass a
 * successful controller_->complete through concludedCommon, refresh the daily loop and reach
 * offerAfterCloseOut, which clears the recap and queues the put-back offer. finishPlace_ and
 * concludedSessionId_ carry state from a finish to that later offer. Deferred callbacks hold the
 * road weakly and do nothing, or answer failure, once it is gone.
 */
#include "session/FinishRoad.h"

#include "platform/HookCall.h"
#include "session/SessionController.h"

using HookCall::call;
using nlohmann::json;

FinishRoad::FinishRoad(std::shared_ptr<SessionController> controller, const ScreenInfo& screens, MainQueue& queue, const Clock& clock)
    : controller_(std::move(controller)), screens_(screens), queue_(queue), clock_(clock)
{
}

std::string FinishRoad::outcomeCode(CoachFinishOutcome outcome)
{
    switch (outcome) {
    case CoachFinishOutcome::done: return "completed";
    case CoachFinishOutcome::progress: return "meaningful_progress";
    case CoachFinishOutcome::little: return "small_progress";
    case CoachFinishOutcome::blocked: return "blocked";
    case CoachFinishOutcome::stopped: return "stopped";
    case CoachFinishOutcome::letgo: return "abandoned";
    }
    // Reached only for a value outside the enum, which maps to the stopped code.
    return "stopped";
}

bool FinishRoad::countsAsProgress(const std::string& code)
{
    // Only "completed" and "abandoned" fall outside this set, so only those two withdraw the
    // commitment's pickup in concludedCommon.
    return code == "meaningful_progress" || code == "small_progress" || code == "blocked" || code == "stopped";
}

FinishPlace FinishRoad::placeForFinish() const
{
    const bool windowKey = hooks.mainWindowKey && hooks.mainWindowKey();
    // The coach card is asked for only when the main window is not key; a missing hook counts as
    // not key and as no card.
    return FinishPlace::choose(windowKey, windowKey || !hooks.coachCard ? std::nullopt : hooks.coachCard(), screens_);
}

void FinishRoad::finishSession()
{
    const auto session = hooks.live ? hooks.live() : std::nullopt;
    call(hooks.trace, std::string("[finish] pressed, live=") + (session ? "1" : "0"));
    // Without a live session the press does nothing beyond its trace line.
    if (!session) return;
    call(hooks.closeTidyUpHint);
    finishPlace_ = placeForFinish();
    call(hooks.trace, "[finish] place=" + finishPlace_.describe());
    // The place was taken first: a close-out that replaces the coach card
    // stands where the card stood.
    if (hooks.coachPanelOpen && hooks.coachPanelOpen()) call(hooks.hideCoachPanel);
    call(hooks.setRecapOpen, true);
    call(hooks.setRecapShownFor, session->sessionId);
    call(hooks.flushPending);

    const std::weak_ptr<FinishRoad> weak = weak_from_this();
    CloseOutActions actions;
    // The init-capture copies the session live at the press, so a later end uses this session's id
    // even if the live one has changed.
    actions.complete = [weak, session = *session](const std::string& code, std::function<void(bool)> done) {
        auto self = weak.lock();
        // Once the road is gone the close-out is told the end failed.
        if (!self) return done(false);
        self->complete(session, code, std::move(done));
    };
    actions.sessionRead = [weak](const json& body, std::function<void(std::optional<json>)> reply) {
        auto self = weak.lock();
        if (!self || !self->hooks.callBrainJSON) return reply(std::nullopt);
        self->hooks.callBrainJSON("session_read", body, [reply](std::optional<json> answer) {
            // A reply that is not a JSON object reaches the close-out as none.
            reply(answer && answer->is_object() ? answer : std::nullopt);
        });
    };
    actions.answerAllow = [weak](const std::string& subject, const std::string& workType, bool allowed) {
        auto self = weak.lock();
        if (!self || !self->hooks.callBrainJSON) return;
        // The allow answer's reply is ignored.
        self->hooks.callBrainJSON("add_work_allow", json{{"subject", subject}, {"workType", workType}, {"allowed", allowed}}, [](auto) {});
    };
    // A fresh flag per press, shared by copies of onClosed, so each press's close-out runs its
    // closing steps once.
    auto closed = std::make_shared<bool>(false);
    actions.onClosed = [weak, closed] {
        if (*closed) return; // once per Finish press
        *closed = true;
        auto self = weak.lock();
        if (!self) return;
        call(self->hooks.armSessionReveal);
        self->offerAfterCloseOut();
    };
    call(hooks.showCloseOut, *session, finishPlace_, std::move(actions));
}

void FinishRoad::complete(const SessionView::Active& session, const std::string& code, std::function<void(bool)> done)
{
    // The answer captures the session, code and done by value, so it does not depend on the
    // caller's references.
    controller_->complete(session.sessionId, code, [weak = weak_from_this(), session, code, done = std::move(done)](bool ended) {
        auto self = weak.lock();
        if (!self || !ended) return done(false); // nothing changes; the close-out shows its failure
        // Read before the shared steps run; without recent sessions the end is treated as a first:
        // the sting when claimed, the first-session flag when the reveal was not seen, and the
        // milestone.
        const bool hadRecent = self->hooks.hasRecentSessions && self->hooks.hasRecentSessions();
        self->concludedCommon(session, code);
        if (hadRecent) {
            call(self->hooks.playCue, std::string("recovered"));
        } else {
            const bool sting = self->hooks.claimCompletionSting && self->hooks.claimCompletionSting();
            call(self->hooks.playCue, std::string(sting ? "sting-complete" : "recovered"));
            if (!(self->hooks.sessionRevealSeen && self->hooks.sessionRevealSeen())) self->firstSessionJustConcluded_ = true;
            self->firstFinishMilestone();
        }
        call(self->hooks.refreshDailyLoop, true, true);
        // The profile ask is refreshed kProfileAskDelay (2 s) after the end, only if the road
        // still exists; the handle is kept in profileAsk_.
        self->profileAsk_ = self->queue_.after(kProfileAskDelay, [weak] {
            if (auto self = weak.lock()) call(self->hooks.refreshProfileAsk);
        });
        // The close-out is told of success only after every step above has run.
        done(true);
    });
}

void FinishRoad::concludedCommon(const SessionView::Active& session, const std::string& code)
{
    // Kept for offerAfterCloseOut, which takes it once to offer the put-back.
    concludedSessionId_ = session.sessionId;
    if (!countsAsProgress(code)) call(hooks.withdrawPickup, session.commitmentId);
    // A missing firstSession hook counts as not ran, so the mark is made.
    if (!(hooks.firstSession && hooks.firstSession() == FirstSession::Read::ran)) call(hooks.markFirstSessionRan);
    // Calibration is refreshed only for a known user, with calibFetchedAt_ stamped from the clock
    // first.
    if (hooks.userId && hooks.userId()) {
        calibFetchedAt_ = clock_.now();
        call(hooks.refreshCalibration);
    }
}

void FinishRoad::firstFinishMilestone()
{
    const auto userId = hooks.userId ? hooks.userId() : std::nullopt;
    // The milestone is reported only when there is a user id and claimMilestone returns true.
    if (userId && hooks.claimMilestone && hooks.claimMilestone(*userId, kConcludedMilestone)) call(hooks.reportMilestone, std::string(kConcludedMilestone));
}

void FinishRoad::finishSessionWithOutcome(CoachFinishOutcome outcome, std::function<void(std::optional<std::string>)> completion)
{
    const auto session = hooks.live ? hooks.live() : std::nullopt;
    // Answers at once with the nothing-to-end text; the controller is not called.
    if (!session) return completion(std::string(kNothingToEnd));
    // Taken now so the put-back offer after this end stands where the finish was asked for.
    finishPlace_ = placeForFinish();
    call(hooks.flushPending);
    // Measured before ending: no recent sessions means the milestone is claimed after a successful
    // end.
    const bool wasFirst = !(hooks.hasRecentSessions && hooks.hasRecentSessions());
    const std::string code = outcomeCode(outcome);
    controller_->complete(session->sessionId, code, [weak = weak_from_this(), session = *session, code, wasFirst, completion = std::move(completion)](bool ended) {
        auto self = weak.lock();
        if (!self || !ended) return completion(std::string(kEndFailed));
        self->concludedCommon(session, code);
        call(self->hooks.playCue, std::string("recovered")); // never the sting
        if (wasFirst) self->firstFinishMilestone();
        call(self->hooks.refreshDailyLoop, true, true);
        // The Finish press waits for the close-out to go away; here the put-back is offered right
        // after the end.
        self->offerAfterCloseOut();
        completion(std::nullopt);
    });
}

void FinishRoad::offerAfterCloseOut()
{
    call(hooks.clearRecapAndWall);
    // Taking the id clears it, so a second call offers nothing beyond clearing the recap and wall.
    const auto concluded = std::exchange(concludedSessionId_, std::nullopt);
    if (!concluded) return;
    call(hooks.reloadLedger);
    // On the next turn, after the ledger's reload has started.
    queue_.post([weak = weak_from_this(), concluded = *concluded] {
        auto self = weak.lock();
        if (!self) return;
        // The place is used once and reset to the main window for the getter and later reads.
        const FinishPlace place = std::exchange(self->finishPlace_, FinishPlace::window());
        call(self->hooks.offerPutBack, concluded, place);
    });
}
