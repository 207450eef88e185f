/*
 * Sends session controls through the controller and shows the alerts around them one at a time.
 * authorControl sends at once, except for a confirmed end, which waits for the confirmation alert.
 * send logs resumes and pauses once they are recorded. offerToEndBlockingSession ends another open
 * session as stopped and then retries. Every answer holds this object weakly.
 */
#include "session/ControlRoad.h"

#include "platform/HookCall.h"
#include "session/SessionController.h"
#include "store/ZelkorDidLog.h"

using HookCall::call;

ControlRoad::ControlRoad(std::shared_ptr<SessionController> controller, ZelkorDidLog& did, AlertPresenter& alerts, const Clock& clock)
    : controller_(std::move(controller)), did_(did), alerts_(alerts), clock_(clock)
{
}

Alert ControlRoad::endConfirmation()
{
    return Alert{"End this session?",
        "Zelkor stops protecting and moves to wrap-up. Finish the debrief on your phone to record how it went.",
        {"End session", "Keep going"}};
}

Alert ControlRoad::controlError(const std::string& message) { return Alert{"Couldn’t update the session", message, {"OK"}}; }

Alert ControlRoad::blockingSession()
{
    return Alert{"One session is still open",
        "Only one can be open at a time. Ending it records it as stopped, and this one starts straight after.",
        {"End it and start this", "Cancel"}};
}

void ControlRoad::authorControl(SessionControl control, bool confirm, ZelkorDid::Actor actor)
{
    const auto live = hooks.live ? hooks.live() : std::nullopt;
    if (!live) return;
    // Every control except a confirmed end is sent at once.
    if (control != SessionControl::end || !confirm) return send(control, *live, actor);
    present(endConfirmation(), [weak = weak_from_this(), sessionId = live->sessionId, actor](int button) {
        auto self = weak.lock();
        // Button 0 is the first choice, "End session".
        if (!self || button != 0) return;
        // The session may have moved on while the question was up: end only
        // the one that was asked about, in the state it is in now.
        const auto now = self->hooks.live ? self->hooks.live() : std::nullopt;
        // If a different session is live now, or none is, nothing is sent.
        if (now && now->sessionId == sessionId) self->send(SessionControl::end, *now, actor);
    });
}

void ControlRoad::send(SessionControl control, const SessionView::Active& live, ZelkorDid::Actor actor)
{
    const WallTime at = clock_.now();
    controller_->author(control, live.sessionId, live.state, [weak = weak_from_this(), control, actor, at](bool recorded) {
        auto self = weak.lock();
        if (!self || !recorded) return;
        if (control == SessionControl::resume) self->did_.note(ZelkorDid::Kind::resumed, std::nullopt, at);
        if (control == SessionControl::pause) {
            // The actor decides whether the pause is logged as the coach's or the user's.
            self->did_.note(actor == ZelkorDid::Actor::coach ? ZelkorDid::Kind::pausedByCoach : ZelkorDid::Kind::pausedByUser, std::nullopt, at);
        }
    });
}

// The error is queued like any other alert, with an answer that does nothing.
void ControlRoad::presentControlError(const std::string& message) { present(controlError(message), [](int) {}); }

void ControlRoad::offerToEndBlockingSession(const std::string& sessionId, std::function<void()> retry, std::function<void()> decline)
{
    present(blockingSession(), [weak = weak_from_this(), sessionId, retry = std::move(retry), decline = std::move(decline)](int button) {
        auto self = weak.lock();
        // Cancel, or an answer that arrives after this object is gone, still calls decline.
        if (!self || button != 0) {
            if (decline) decline();
            return;
        }
        self->controller_->complete(sessionId, "stopped", [weak, retry, decline](bool ended) {
            auto self = weak.lock();
            if (!self) return;
            if (!ended) {
                self->presentControlError(kEndAlreadyOpenFailed);
                if (decline) decline(); // the start is not retried
                return;
            }
            // The views refresh before the start is retried.
            call(self->hooks.refreshDriftSession);
            call(self->hooks.refreshPanel);
            if (retry) retry();
        });
    });
}

// One alert at a time, in the order asked: a second waits for the first.
void ControlRoad::present(Alert alert, std::function<void(int button)> answer)
{
    waiting_.emplace_back(std::move(alert), std::move(answer));
    if (!showing_) presentNext();
}

void ControlRoad::presentNext()
{
    if (showing_ || waiting_.empty()) return;
    showing_ = true;
    // showing_ stays set until the answer comes, holding back every later alert.
    auto [alert, answer] = std::move(waiting_.front());
    waiting_.pop_front();
    alerts_.present(alert, [weak = weak_from_this(), answer = std::move(answer)](int button) {
        auto self = weak.lock();
        // showing_ is cleared before the answer runs, so an alert the answer presents shows at
        // once and presentNext then returns. If this object is gone, the answer still runs but
        // nothing further shows.
        if (self) self->showing_ = false;
        answer(button);
        if (self) self->presentNext();
    });
}
