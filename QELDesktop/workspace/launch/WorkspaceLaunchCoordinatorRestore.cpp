// The end side of the coordinator: putting the desktop back, keeping the
// workspace for the day, and the record an earlier run left.
#include "workspace/launch/WorkspaceLaunchCoordinator.h"

#include "platform/AppFolders.h"
#include "platform/LocalTime.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "workspace/launch/BrowserAutomation.h"
#include "workspace/launch/WorkspaceRecipeStore.h"
#include "workspace/launch/WorkspaceSystem.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <algorithm>

namespace {

// The same test as the prepare side: any hidden apps, owned windows or minimized windows.
bool recordHasPutBack(const ActiveWorkspaceSession& record)
{
    return !record.hiddenApps.empty() || !record.ownedWindows.empty() || !record.minimizedWindows.empty();
}

} // namespace

// With no current record, done gets zero counts and nothing else happens. Otherwise the record is
// marked restoring and saved, the work queue undoes it, and the main queue clears it.
void WorkspaceLaunchCoordinator::restore(std::function<void(RestoreCounts)> done)
{
    auto record = currentRecord();
    if (!record) {
        if (done) done({});
        return;
    }
    record->state = ActiveWorkspaceSession::State::restoring;
    publish(record);
    store_.saveActive(*record);
    changed();

    work_.async([weak = weak_from_this(), record = *record, &system = system_, &browser = browser_, &trace = trace_, &main = main_,
                    done = std::move(done)]() mutable {
        RestoreCounts counts;
        int keptForTabs = 0;
        std::vector<std::string> names;
        for (const auto& app : record.hiddenApps) {
            // An app counts as shown only when unhide succeeds, and only those names go into the
            // put-back note. Full screen is re-entered only for apps that left it when hidden.
            const bool shown = system.unhide(app.bundleId);
            if (shown) {
                ++counts.shown;
                names.push_back(app.displayName);
            }
            const bool reentered = app.wasFullScreen && system.enterFullScreen(app.bundleId);
            trace.log("workspace", "restore {} unhide={} wasFullScreen={} reentered={}", app.bundleId, shown ? 1 : 0,
                app.wasFullScreen ? 1 : 0, reentered ? 1 : 0);
        }
        for (const auto& window : record.ownedWindows) {
            // A window the user already closed counts as closed; no close
            // is sent to whatever now has its id.
            if (!browser.windowExists(window)) {
                ++counts.closed;
                continue;
            }
            // A window is closed only when its URLs still match what was opened. If its tabs
            // changed, it stays open and counts as kept for tabs rather than as closed or left
            // open.
            if (OwnedBrowserWindow::isUnchanged(window, browser.ownedWindowURLs(window))) {
                ++(browser.closeOwnedWindow(window) ? counts.closed : counts.leftOpen);
            } else {
                ++keptForTabs;
            }
        }
        for (const auto& window : record.minimizedWindows) {
            if (browser.restoreMinimized(window)) ++counts.restored;
        }
        // Focus returns to the app that was in front before preparing, unless that app is this
        // program or no longer owns a window.
        if (record.previousFrontmostBundleId && *record.previousFrontmostBundleId != AppFolders::kAppId
            && !system.windowOwners(*record.previousFrontmostBundleId).empty()) {
            system.activate(*record.previousFrontmostBundleId);
        }

        // If the coordinator is gone, the live record is not cleared and done is not called.
        main.post([weak, counts, keptForTabs, names = std::move(names), done = std::move(done)] {
            auto self = weak.lock();
            if (!self) return;
            // The published record and the live file are cleared even when some steps failed; the
            // counts are the only report of those failures.
            self->publish(std::nullopt);
            self->store_.clearActive();
            self->lastRestoreKeptForTabs_ = keptForTabs;
            self->changed();
            // The put-back note is sent only when at least one app was shown or one window
            // restored.
            if ((counts.shown > 0 || counts.restored > 0) && self->onDid) self->onDid(ZelkorDid::Kind::putBack, ZelkorDid::names(names));
            if (done) done(counts);
        });
    });
}

// Adds kept's hidden apps, owned windows and minimized windows to into wherever into lacks them.
// Hidden apps are matched by bundle id, owned windows by id and browser together, and minimized
// windows by equality. Every other field comes from into.
ActiveWorkspaceSession WorkspaceLaunchCoordinator::merge(const ActiveWorkspaceSession& kept, ActiveWorkspaceSession into)
{
    // Checks run against into's lists as they stood before the merge, not as they grow.
    const auto hidden = into.hiddenApps;
    for (const auto& app : kept.hiddenApps) {
        if (std::none_of(hidden.begin(), hidden.end(), [&](const HiddenApp& h) { return h.bundleId == app.bundleId; }))
            into.hiddenApps.push_back(app);
    }
    const auto owned = into.ownedWindows;
    for (const auto& window : kept.ownedWindows) {
        if (std::none_of(owned.begin(), owned.end(), [&](const OwnedBrowserWindow& w) {
                return w.windowId == window.windowId && w.browserBundleId == window.browserBundleId;
            }))
            into.ownedWindows.push_back(window);
    }
    const auto minimized = into.minimizedWindows;
    for (const auto& window : kept.minimizedWindows) {
        if (std::find(minimized.begin(), minimized.end(), window) == minimized.end()) into.minimizedWindows.push_back(window);
    }
    return into;
}

// Sets the current session aside for the day instead of restoring it. A session with nothing to
// put back is simply dropped.
void WorkspaceLaunchCoordinator::keep()
{
    const auto record = currentRecord();
    bool written = true;
    if (record && recordHasPutBack(*record)) {
        const auto earlier = keptForToday();
        // Merging with today's kept record lets several kept sessions in one day be put back
        // together.
        auto kept = earlier ? merge(*earlier, *record) : *record;
        kept.keptAt = clock_.now();
        written = store_.saveKept(kept);
        keptCache_ = kept;
        keptLoaded_ = true;
    }
    publish(std::nullopt);
    // Until the kept file holds the record, the live file is the only copy
    // a later run could put the desktop back from.
    if (written) store_.clearActive();
    changed();
}

// Loaded from disk once, then served from the cache. A kept record from an earlier local day, or
// one without a keptAt stamp, is deleted and none is returned.
std::optional<ActiveWorkspaceSession> WorkspaceLaunchCoordinator::keptForToday()
{
    if (!keptLoaded_) {
        keptCache_ = store_.loadKept();
        keptLoaded_ = true;
    }
    if (!keptCache_) return std::nullopt;
    if (keptCache_->keptAt && LocalTime::dayKey(*keptCache_->keptAt) == LocalTime::dayKey(clock_.now())) return keptCache_;
    store_.clearKept();
    keptCache_.reset();
    return std::nullopt;
}

// Returns the live file only when it has something to put back, and publishes it so a restore can
// act on it.
std::optional<ActiveWorkspaceSession> WorkspaceLaunchCoordinator::unfinishedFromLastRun()
{
    auto record = store_.loadActive();
    if (!record || !recordHasPutBack(*record)) return std::nullopt;
    publish(record);
    return record;
}

void WorkspaceLaunchCoordinator::restoreKept(std::function<void(RestoreCounts)> done)
{
    // Refuses while a session is live in memory or on disk, so the kept record never replaces one
    // still running.
    if (active_ || store_.loadActive()) {
        if (done) done({});
        return;
    }
    auto kept = keptForToday();
    if (!kept) {
        if (done) done({});
        return;
    }
    // The kept record becomes the live record. Its kept stamp is dropped, the kept file and cache
    // are removed, and it is published and saved before restore runs as it would for any session.
    kept->keptAt.reset();
    store_.clearKept();
    keptCache_.reset();
    publish(kept);
    store_.saveActive(*kept);
    restore(std::move(done));
}
