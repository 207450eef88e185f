/*
 * Implements the over-plan prompt, the server-side extension and the coach's pause. checkOvertime
 * is meant to be called repeatedly and records the session as asked before it acts. extendSession
 * gets a token, moves to the main queue, calls the brain's extend_session, and then has the reader
 * and drift monitor re-read the session. pauseWithReason hands the pause to the session
 * controller. Every late answer captures the object weakly and does nothing once it is gone.
 */
#include "session/Overtime.h"

#include "backend/SupabaseClient.h"
#include "platform/HookCall.h"
#include "platform/Utf8Text.h"
#include "records/Away.h"
#include "session/SessionClock.h"
#include "session/SessionControl.h"
#include "session/SessionController.h"
#include "session/SessionUI.h"
#include "store/ZelkorDidLog.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

using HookCall::call;

Overtime::Overtime(std::shared_ptr<SupabaseClient> supa, std::shared_ptr<SessionController> controller, ZelkorDidLog& did, MainQueue& queue,
    const Clock& clock)
    : supa_(std::move(supa)), controller_(std::move(controller)), did_(did), queue_(queue), clock_(clock)
{
}

int Overtime::minutesOver(const SessionView::Active& session, WallTime now)
{
    const auto remaining = SessionClock::remainingMs(session, now);
    if (!remaining || *remaining >= 0) return 0;
    // Here remaining is negative, so this is always at least 1. Example: -61000 ms gives
    // ceil(1.017) = 2.
    return int(std::ceil(-*remaining / 60000.0));
}

std::optional<int> Overtime::extensionTotal(int minutes, int over)
{
    if (minutes <= 0) return std::nullopt;
    // The overrun is added first and then clamped to 1..120. Example: 30 asked with 5 over gives
    // 35, and 118 asked with 5 over gives 120.
    return std::clamp(minutes + over, 1, kMaxExtension);
}

void Overtime::checkOvertime()
{
    const auto session = hooks.live ? hooks.live() : std::nullopt;
    // Nothing is done without a live session, for a session already asked, or while its state
    // cannot be paused.
    if (!session || overAskedSession_ == session->sessionId || !Away::isPausable(session->state)) return;
    const WallTime now = clock_.now();
    const auto remaining = SessionClock::remainingMs(*session, now);
    if (!remaining || *remaining >= 0) return;
    // Returning before overAskedSession_ is set is what lets a later tick ask again.
    if (hooks.uninvitedAsk && hooks.uninvitedAsk()) return; // tried again on the next tick
    const int over = minutesOver(*session, now);
    const std::string text = SessionUI::shortMinutes(over >= 2 ? over : 1);
    // Marked even when the panel is already open and no card is shown, so later ticks skip this
    // session either way.
    overAskedSession_ = session->sessionId;
    // An open coach panel gets no announcement and no record; only the background notice below can
    // still go out.
    if (!(hooks.coachPanelOpen && hooks.coachPanelOpen())) {
        call(hooks.announceOver, text, session->outcome);
        call(hooks.showCoachPanel);
        did_.note(ZelkorDid::Kind::overtimeAsked, std::nullopt, now);
    }
    const bool active = hooks.applicationActive && hooks.applicationActive();
    if (!active && hooks.noticesDeliverable && hooks.noticesDeliverable()) {
        // The notice id carries the session id, one per session.
        call(hooks.postNotice, "overtime-" + session->sessionId, std::string(kNoticeTitle), text + " over. Add time, or land it.");
    }
}

void Overtime::extendSession(int minutes)
{
    const auto session = hooks.live ? hooks.live() : std::nullopt;
    if (!session || !tokenProvider) return;
    const auto total = extensionTotal(minutes, minutesOver(*session, clock_.now()));
    if (!total) return;
    tokenProvider([weak = weak_from_this(), &queue = queue_, sessionId = session->sessionId, previousEnd = session->plannedEnd, total = *total](
                      std::optional<std::string> token) {
        // The token's answer is posted to the main queue before the object is touched.
        queue.post([weak, sessionId, previousEnd, total, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || !token) return; // no token: nothing sent, nothing re-read
            const nlohmann::json extra = {{"sessionId", sessionId}, {"minutes", total}};
            self->supa_->callBrain("extend_session", extra, *token, [weak, previousEnd, total](SupabaseClient::BytesResult result) {
                auto self = weak.lock();
                if (!self) return;
                const auto reply = result.ok() ? std::optional<std::string>(result.value()) : std::nullopt;
                // Only a minute count that extendedMinutes derives from the asked total, the old
                // end and the reply is recorded. The re-reads below run even when the call failed.
                if (const auto granted = ZelkorDid::extendedMinutes(total, previousEnd, reply)) {
                    self->did_.note(ZelkorDid::Kind::extended, std::to_string(*granted), self->clock_.now());
                }
                // The new end reaches the views only through these reads.
                call(self->hooks.refreshReader);
                call(self->hooks.refreshDriftSession);
            });
        });
    });
}

void Overtime::pauseWithReason(const std::string& reason)
{
    const auto session = hooks.live ? hooks.live() : std::nullopt;
    if (!session || !SessionControls::isAllowed(SessionControl::pause, session->state)) return;
    // The reason is trimmed first and then cut to kReasonLimit.
    const std::string trimmed = Utf8Text::prefix(Utf8Text::trimmed(reason), kReasonLimit);
    const WallTime at = clock_.now();
    // The time is taken when the pause is asked for, and the note is written only when the
    // controller reports that the pause was recorded.
    auto noted = [weak = weak_from_this(), at](bool recorded) {
        auto self = weak.lock();
        if (self && recorded) self->did_.note(ZelkorDid::Kind::pausedByCoach, std::nullopt, at);
    };
    // The away words stay reserved for absences: a coach pause is never
    // taken for one.
    if (trimmed.empty() || Away::fromRaw(trimmed)) {
        // A blank reason, or one that reads as an away word, becomes a plain pause with no reason
        // attached.
        controller_->author(SessionControl::pause, session->sessionId, session->state, std::move(noted));
        return;
    }
    // The controller hears of the coming "paused" state before the events are authored.
    call(controller_->onWillAuthor, session->sessionId, std::string("paused"));
    controller_->authorEvents({nlohmann::json{{"type", "pause"}, {"reason", trimmed}}}, session->sessionId, "paused", std::move(noted));
}
