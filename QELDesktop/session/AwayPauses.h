#pragma once

#include "platform/Clock.h"
#include "platform/PowerEvents.h"
#include "records/Away.h"
#include "records/SessionView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class SessionController;
class ZelkorDidLog;

// Keeps a live session from counting while nobody is at the computer: it
// pauses the session when the machine sleeps, the screen locks or no input
// came for long enough, with the cause as the pause's reason, asks "Still
// there?" first for idle time, and raises the coach's return card when an
// away pause read back from the server has lasted long enough.
//
// Main thread. Owned through a shared_ptr; pause answers hold it weakly.
class AwayPauses : public std::enable_shared_from_this<AwayPauses> {
public:
    static constexpr Seconds kAskIdle{600.0};
    static constexpr Seconds kPauseIdle{780.0};
    static constexpr Seconds kPauseIdleConfirmed{1800.0};
    static constexpr Seconds kReturnCard{780.0};

    struct Hooks {
        std::function<std::optional<SessionView::Active>()> live;
        // The coach panel and what its card shows.
        std::function<bool()> coachPanelOpen;
        std::function<void()> showCoachPanel;
        std::function<void()> hideCoachPanel;
        std::function<bool()> stillThereShowing;
        std::function<bool()> uninvitedAsk;
        std::function<void(const Away::Return&, double ran)> announceAway;
        std::function<void()> announceStillThere;
        // The input clocks and their health.
        std::function<void()> noteCounterHealth;
        std::function<Seconds()> secondsSinceAnyInput;
        // The return card was raised for a session already past its plan:
        // no over-plan card for it.
        std::function<void(const std::string& sessionId)> markOverAsked;
    };

    AwayPauses(std::shared_ptr<SessionController> controller, ZelkorDidLog& did, const Clock& clock);

    Hooks hooks;

    // `hold` keeps a suspending machine awake until the pause is answered
    // (for at most the hold's own limit).
    void pauseForAway(Away::Cause cause, PowerEvents::SleepHold hold = {});
    void checkAwayReturn();
    void checkAwayIdle();
    // The user answered "Still there?": idle waits longer for this session.
    void stillThereConfirmed();
    // The return card was answered or went away some other way.
    void awayCardClosed();

    bool awayPromptShowing() const { return awayPromptSession_.has_value(); }

    // The running time before the absence that began at `pausedAt`, in
    // seconds: from the actual start, less the earlier pauses.
    static double ranBefore(const SessionView::Active& session, WallTime pausedAt);

private:
    std::optional<SessionView::Active> live() const;
    // The open pause of a paused session, when it is an away pause.
    static const SessionView::PauseSpan* openAwayPause(const SessionView::Active& session);

    std::shared_ptr<SessionController> controller_;
    ZelkorDidLog& did_;
    const Clock& clock_;
    std::optional<std::string> awayPromptSession_; // the session the return card is up for
    std::optional<std::string> idleAskedSession_;
    std::optional<std::string> idleConfirmedSession_;
};
