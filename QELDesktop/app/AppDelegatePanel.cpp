/*
 * Builds the panel loaders from the backend calls, the supa client, the token gate, the browsers,
 * the queue and the clock, and gives them hooks that read live drift, workspace and upload-queue
 * state from the delegate before the loaders fill the panel model. Timelines are handed out only
 * for the session the drift monitor itself holds, so a request about any other session gets
 * nothing. The finish road and the commitment service get hooks back into the panel model for
 * recap, wall and ledger changes. driftsIn and loadRecapData forward to the loaders, and still
 * answer before wirePanel has run.
 */
#include "app/AppDelegate.h"

#include "account/GatedCalls.h"
#include "backend/Reachability.h"
#include "commitments/CommitmentService.h"
#include "commitments/Notifier.h"
#include "drift/DriftMonitor.h"
#include "platform/Log.h"
#include "sensing/ActivityUploadQueue.h"
#include "sensing/BrowserTab.h"
#include "session/FinishRoad.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"
#include "workspace/launch/DynamicWorkspaceController.h"

// The main window's data: the loaders behind the panel's nine hooks, the
// services its heartbeat asks (login item, notification authorisation,
// reachability) and the close-out's marks on it. Launch step 8.
void AppDelegate::wirePanel()
{
    // Every hook below is assigned before fill is called at the end of this method.
    panelLoaders_ = std::make_shared<PanelLoaders>(*backendWiring_.calls, *backendWiring_.supa, *backendWiring_.gate, *sensingWiring_.browsers, seams_.queue, seams_.clock);
    auto& h = panelLoaders_->hooks;
    // An empty id, or any id other than the monitor's judged session, yields nullopt, so a blank
    // or stale request never receives another session's timeline.
    h.judgedTimeline = weakly([](AppDelegate& self, const std::string& sessionId) -> std::optional<JudgedTimeline> {
        if (sessionId.empty() || self.driftMonitor_->judgedSessionId() != sessionId) return std::nullopt;
        return self.driftMonitor_->judgedTimeline();
    });
    // The same guard, checked against betweenSessionId.
    h.betweenTimeline = weakly([](AppDelegate& self, const std::string& sessionId) -> std::optional<NotADestination::Timeline> {
        if (sessionId.empty() || self.driftMonitor_->betweenSessionId() != sessionId) return std::nullopt;
        return self.driftMonitor_->betweenTimeline();
    });
    h.learnedAllow = weakly([](AppDelegate& self) {
        const auto& drift = *self.driftMonitor_;
        // The always-removed-here subjects are taken out of the session's allow list first, and
        // only then is the always-here list merged in.
        auto allow = DriftMonitor::effectiveAllowList(DriftMonitor::withoutRemoved(drift.sessionAllow(), drift.alwaysRemovedHere()), drift.alwaysHere());
        std::vector<std::string> workspace;
        // Only an active workspace record adds entries: its planned subjects' keys, then its
        // opened host keys.
        if (const auto& record = self.workspaceCoordinator_->active()) {
            for (const auto& subject : record->plannedSubjects) workspace.push_back(subject.key);
            workspace.insert(workspace.end(), record->openedHostKeys.begin(), record->openedHostKeys.end());
        }
        return DriftMonitor::effectiveAllowList(allow, workspace);
    });
    // The same reader the drift monitor uses: no second read of the record.
    h.rejectedSubjects = weakly([](AppDelegate& self) {
        // workspaceRejections is a callable that may be unset; then the panel gets an empty list.
        return self.driftMonitor_->workspaceRejections ? self.driftMonitor_->workspaceRejections() : std::vector<std::string>{};
    });
    h.vouchedSubjects = weakly([](AppDelegate& self) { return self.workspaceDynamic_->sessionAllowances(); });
    h.queuedEvents = weakly([](AppDelegate& self) {
        std::vector<ActivityEvent> events;
        // Only the event of each pending row is copied out, in the rows' order.
        for (const auto& row : self.accountWiring_.pending->rows()) events.push_back(row.event);
        return events;
    });
    h.log = [](const std::string& line) { Log::line("panel", line); };
    panelLoaders_->fill(panelModel_);

    // Reports enabled only where a login item is available; when it is not, enabled() is never
    // asked.
    panelModel_.loginItemEnabled = weakly([](AppDelegate& self) { return self.seams_.loginItem.available() && self.seams_.loginItem.enabled(); });
    panelModel_.refreshNotificationAuthorization = weakly([](AppDelegate& self) { self.commitmentsWiring_.notifier->refreshAuthorization(); });
    panelModel_.watchReachability(*backendWiring_.reachability);

    auto& f = sessionWiring_.finishRoad->hooks;
    f.setRecapOpen = weakly([](AppDelegate& self, bool open) { self.panelModel_.setRecapOpen(open); });
    // Closes the recap and sets the wall back to not dismissed, in one step.
    f.clearRecapAndWall = weakly([](AppDelegate& self) {
        self.panelModel_.setRecapOpen(false);
        self.panelModel_.setWallDismissed(false);
    });
    f.reloadLedger = weakly([](AppDelegate& self) { self.panelModel_.reloadLedger(); });
    // The finish road and the commitment service both reload the same ledger.
    commitmentsWiring_.commitments->hooks.reloadLedger = weakly([](AppDelegate& self) { self.panelModel_.reloadLedger(); });
}

void AppDelegate::driftsIn(std::optional<WallTime> from, std::optional<WallTime> to, std::function<void(PanelLoaders::DriftSummary)> completion)
{
    // Before wirePanel has made the loaders, the completion still runs once, with an empty summary
    // posted to the queue rather than called inside this method.
    if (!panelLoaders_) return seams_.queue.post([completion = std::move(completion)] { completion({}); });
    panelLoaders_->driftsIn(from, to, std::move(completion));
}

void AppDelegate::loadRecapData(const SessionView::Active& active, const std::vector<std::string>& driftSubjects, double windowStartMs, double windowEndMs,
    std::function<void(PanelLoaders::RecapData)> completion)
{
    // The same early answer, with a default RecapData.
    if (!panelLoaders_) return seams_.queue.post([completion = std::move(completion)] { completion({}); });
    panelLoaders_->loadRecapData(active, driftSubjects, windowStartMs, windowEndMs, std::move(completion));
}
