/*
 * Fans one session change out to the other parts in a fixed order. The delegate's tidy-ups, the
 * panel, the status icon, the timer, the reminders and the pickups come first. The live session is
 * then warmed and met, and the drift monitor gets the remaining time. Last comes the workspace
 * attach or detach, only when its flag is explicit.
 */
#include "session/SessionChangeHub.h"

#include "store/FeatureFlags.h"
#include "session/SessionClock.h"
#include "session/SessionController.h"
#include "session/SessionReader.h"
#include "store/ZelkorDidLog.h"

SessionChangeHub::SessionChangeHub(const SessionReader& reader, Parts parts, const FeatureFlags& flags, const Clock& clock)
    : reader_(reader)
    , parts_(parts)
    , flags_(flags)
    , clock_(clock)
{
}

void SessionChangeHub::run()
{
    // The live session is read afresh for each step: a callee may change it.
    auto live = [this]() -> const std::optional<SessionView::Active>& { return reader_.view().active; };

    parts_.delegate.closeTidyUpHintIfSessionEnded();
    parts_.delegate.noteGuidedIfNew();
    parts_.panelModel.refresh();
    parts_.delegate.refreshStatusIcon();
    parts_.flipTimer.refresh();
    parts_.delegate.armDueReminders(false);
    parts_.delegate.pickupsSessionChanged();
    if (live()) parts_.sessionController.warm(live()->sessionId);
    if (live()) parts_.zelkorDid.meet(live()->sessionId, live()->actualStart);
    // A live session clears the panel's starting commitment.
    if (live()) parts_.panelModel.setStartingCommitmentId(std::nullopt);

    std::optional<double> remaining;
    if (live()) remaining = SessionClock::remainingMs(*live(), clock_.now());
    // With no live session this passes none, clearing the monitor's remaining time.
    parts_.driftMonitor.setCommittedRemainingMs(remaining);

    if (!flags_.workspaceDynamicExplicit()) return;
    if (live()) {
        // The ids are copied so they stay valid if attaching changes the view.
        const std::string sessionId = live()->sessionId;
        const std::string commitmentId = live()->commitmentId;
        parts_.workspaceDynamic.attachToSession(sessionId, commitmentId);
    } else {
        parts_.workspaceDynamic.detachIfUnprepared();
    }
}
