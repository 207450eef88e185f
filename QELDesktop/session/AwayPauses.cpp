/*
 * Pauses a live session while the user is away and raises the related cards, reading the session
 * and driving the coach panel through hooks. pauseForAway authors a pause event through the
 * controller and logs it once it is recorded. checkAwayIdle asks "Still there?" after kAskIdle and
 * pauses after the idle limit. checkAwayReturn raises the return card once an away pause read back
 * has lasted kReturnCard. Three remembered session ids record which session was asked, which
 * confirmed, and which the card is up for.
 */
#include "session/AwayPauses.h"

#include "platform/HookCall.h"
#include "session/SessionClock.h"
#include "session/SessionController.h"
#include "store/ZelkorDidLog.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

using HookCall::call;

namespace {

ZelkorDid::Kind didKind(Away::Cause cause)
{
    switch (cause) {
    case Away::Cause::slept: return ZelkorDid::Kind::pausedSlept;
    case Away::Cause::locked: return ZelkorDid::Kind::pausedLocked;
    case Away::Cause::idle: return ZelkorDid::Kind::pausedIdle;
    }
    // Reached only for a value outside the enum's three causes.
    return ZelkorDid::Kind::pausedIdle;
}

double secondsBetween(WallTime from, WallTime to) { return std::chrono::duration<double>(to - from).count(); }

} // namespace

AwayPauses::AwayPauses(std::shared_ptr<SessionController> controller, ZelkorDidLog& did, const Clock& clock)
    : controller_(std::move(controller)), did_(did), clock_(clock)
{
}

std::optional<SessionView::Active> AwayPauses::live() const { return hooks.live ? hooks.live() : std::nullopt; }

void AwayPauses::pauseForAway(Away::Cause cause, PowerEvents::SleepHold hold)
{
    const auto session = live();
    if (!session || !Away::isPausable(session->state)) return;
    const WallTime pausedAt = clock_.now();
    call(controller_->onWillAuthor, session->sessionId, std::string("paused"));
    nlohmann::json event = {{"type", "pause"}, {"reason", Away::rawValue(cause)}};
    controller_->authorEvents({std::move(event)}, session->sessionId, "paused",
        [weak = weak_from_this(), cause, pausedAt, hold = std::move(hold)](bool recorded) {
            auto self = weak.lock();
            if (self && recorded) self->did_.note(didKind(cause), std::nullopt, pausedAt);
        });
}

const SessionView::PauseSpan* AwayPauses::openAwayPause(const SessionView::Active& session)
{
    const SessionView::PauseSpan* open = nullptr;
    for (const auto& pause : session.pauses) {
        // The last pause without a resume time is the open one.
        if (!pause.resumedAt) open = &pause;
    }
    if (!open || !open->reason || !Away::fromRaw(*open->reason)) return nullptr;
    return open;
}

double AwayPauses::ranBefore(const SessionView::Active& session, WallTime pausedAt)
{
    if (!session.actualStart) return 0;
    double paused = 0;
    for (const auto& pause : session.pauses) {
        // Each pause is clipped to end by pausedAt, and open pauses run up to it. For example,
        // start 9:00, a pause from 9:10 to 9:15, and away from 9:30 give 30 − 5 = 25 minutes,
        // which is 1500 s.
        const WallTime end = std::min(pause.resumedAt.value_or(pausedAt), pausedAt);
        paused += std::max(0.0, secondsBetween(pause.at, end));
    }
    return std::max(0.0, secondsBetween(*session.actualStart, pausedAt) - paused);
}

void AwayPauses::checkAwayReturn()
{
    const auto session = live();
    // A card for a session that is gone, running again or another one is
    // no longer up for anything: it stops holding back the next card.
    if (awayPromptSession_ && (!session || session->sessionId != *awayPromptSession_ || session->state != "paused" || !openAwayPause(*session))) {
        awayPromptSession_.reset();
    }
    if (awayPromptSession_) return;
    if (hooks.coachPanelOpen && hooks.coachPanelOpen()) return;
    if (!session || session->state != "paused") return;
    const auto* open = openAwayPause(*session);
    if (!open) return; // the local pause carries no reason: only the server's raises the card
    const WallTime now = clock_.now();
    const double away = secondsBetween(open->at, now);
    if (away < kReturnCard.count()) return;
    const double ran = ranBefore(*session, open->at);
    // This is marked before the hooks run, so later checks hold back until the card closes.
    awayPromptSession_ = session->sessionId;
    call(hooks.showCoachPanel);
    call(hooks.announceAway, Away::Return{*Away::fromRaw(*open->reason), away}, ran);
    // A negative remaining time means the session has run past its plan.
    if (const auto remaining = SessionClock::remainingMs(*session, now); remaining && *remaining < 0) call(hooks.markOverAsked, session->sessionId);
}

void AwayPauses::checkAwayIdle()
{
    const auto session = live();
    if (!session) return;
    call(hooks.noteCounterHealth);
    const WallTime now = clock_.now();
    // Without an input clock, idle starts infinite, so only the live-since bound below limits it.
    double idle = hooks.secondsSinceAnyInput ? hooks.secondsSinceAnyInput().count() : std::numeric_limits<double>::infinity();
    // idle becomes the smaller of the input idle time and the seconds since the moment
    // Away::liveSince gives, never negative.
    if (const auto since = Away::liveSince(session->actualStart, session->pauses)) idle = std::min(std::max(secondsBetween(*since, now), 0.0), idle);
    const bool confirmed = idleConfirmedSession_ == session->sessionId;
    if (!Away::isPausable(session->state)) return;
    // The limit is 780 s normally, or 1800 s once the user has confirmed this session.
    const double limit = confirmed ? kPauseIdleConfirmed.count() : kPauseIdle.count();
    if (idle >= limit) {
        if (hooks.stillThereShowing && hooks.stillThereShowing()) call(hooks.hideCoachPanel);
        pauseForAway(Away::Cause::idle);
        return;
    }
    // The question comes once per session after 600 s idle; while another ask or the panel is up,
    // it waits for a later call.
    if (idleAskedSession_ == session->sessionId || idle < kAskIdle.count()) return;
    if (hooks.uninvitedAsk && hooks.uninvitedAsk()) return;
    if (hooks.coachPanelOpen && hooks.coachPanelOpen()) return;
    call(hooks.announceStillThere);
    call(hooks.showCoachPanel);
    idleAskedSession_ = session->sessionId;
    did_.note(ZelkorDid::Kind::stillThereAsked, std::nullopt, now);
}

void AwayPauses::stillThereConfirmed()
{
    if (const auto session = live()) idleConfirmedSession_ = session->sessionId;
}

void AwayPauses::awayCardClosed() { awayPromptSession_.reset(); }
