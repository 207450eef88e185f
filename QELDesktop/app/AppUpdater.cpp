/*
 * Turns the update framework's reports and user-driver requests into the update row's phase,
 * logging each step to the workspace trace. A found update moves the phase to downloading and arms
 * a one-shot stall check. willDownload records the attempt and starts a repeating poll that reads
 * partial files in the temporary folder and logs percentage milestones. A prepared update becomes
 * ready with a stored install action, while failures, aborts and dismissals fall back to the
 * followed version. All handlers share the phase, the download attempt and two flags, and phase_
 * changes only through setPhase.
 */
#include "app/AppUpdater.h"

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* kTag = "update";

} // namespace

AppUpdater::AppUpdater(UpdateFramework& framework, MainQueue& queue, const Clock& clock, WorkspaceTrace& trace, std::filesystem::path temporaryFolder)
    : framework_(framework), queue_(queue), clock_(clock), trace_(trace), temporaryFolder_(std::move(temporaryFolder))
{
}

bool AppUpdater::start()
{
    // On an error nothing else runs: no phase change, no trace line and no check, so the caller's
    // fallback checker works alone.
    if (auto error = framework_.start()) {
        // The program's log, not the workspace trace: where there is no
        // framework this happens at every start.
        Log::line(kTag, "the update framework failed to start (" + *error + "); falling back to latest.json");
        return false;
    }
    const auto s = framework_.settings();
    trace_.log(kTag, "update: the update framework started (checks={} downloads={} interval={}s feed={})", s.automaticChecks ? "on" : "off",
               s.automaticDownloads ? "on" : "off", std::round(s.checkInterval.count()), s.feedURL ? *s.feedURL : std::string("none"));
    // A background check is requested only when the framework allows one and no update session is
    // already running, so starting during a session adds nothing.
    if (framework_.canCheckForUpdates() && !framework_.sessionInProgress()) framework_.checkInBackground();
    return true;
}

void AppUpdater::setPhase(UpdatePhase phase)
{
    // Equal phases are dropped, so onChange fires only on a real change.
    if (phase == phase_) return;
    phase_ = std::move(phase);
    if (onChange) onChange();
}

std::optional<std::string> AppUpdater::followedVersion() const
{
    if (phase_.kind == UpdatePhase::Kind::none) return std::nullopt;
    return phase_.version;
}

double AppUpdater::secondsSinceStart() const
{
    if (!download_.startedAt) return 0;
    return std::chrono::duration<double>(clock_.now() - *download_.startedAt).count();
}

void AppUpdater::ready(const std::string& version, std::function<void()> install)
{
    stopProgressPolling();
    installAction_ = std::move(install);
    setPhase(UpdatePhase::ready(version));
}

void AppUpdater::fallback(const std::string& version)
{
    stopProgressPolling();
    installAction_ = nullptr;
    installWhenReady_ = false;
    // A non-empty version leaves a fallback phase carrying it; an empty one resets to the default
    // phase.
    setPhase(version.empty() ? UpdatePhase{} : UpdatePhase::fallback(version));
}

void AppUpdater::install()
{
    // Without a ready phase and a stored action, a click does nothing.
    if (phase_.kind != UpdatePhase::Kind::ready || !installAction_) return;
    trace_.log(kTag, "update: install and relaunch {} (clicked)", phase_.version);
    // Set before the action runs, so a later readyToInstallAndRelaunch is answered with install at
    // once instead of offering the row again.
    installWhenReady_ = true;
    // Copied first: the call may reach ready or fallback, which replace installAction_ and would
    // otherwise destroy the function while it runs.
    auto action = installAction_;
    action();
}

// ---- Reports

void AppUpdater::foundValidUpdate(const Item& item)
{
    trace_.log(kTag, "update: found {}", item.version);
    // A repeated find for an update that is already prepared keeps the ready phase instead of
    // going back to downloading.
    if (phase_.kind == UpdatePhase::Kind::ready) return;
    setPhase(UpdatePhase::downloading(item.version));
    armStallWarning(item.version);
}

void AppUpdater::willDownload(const Item& item)
{
    // A negative content length counts as unknown, e.g. -1 becomes 0 and the log says the size is
    // not in the feed.
    const std::int64_t expected = std::max<std::int64_t>(item.contentLength, 0);
    download_.started(item.version, expected, clock_.now());
    if (expected >= 1) trace_.log(kTag, "update: download of {} started ({} bytes expected)", item.version, expected);
    else trace_.log(kTag, "update: download of {} started (size not in the feed)", item.version);
    startProgressPolling();
}

void AppUpdater::finishedDownload(const Item& item)
{
    stopProgressPolling();
    trace_.log(kTag, "update: download of {} finished after {}s", item.version, std::round(secondsSinceStart()));
}

void AppUpdater::willExtract(const Item& item) { trace_.log(kTag, "update: extracting {}", item.version); }
void AppUpdater::extracted(const Item& item) { trace_.log(kTag, "update: {} extracted", item.version); }

bool AppUpdater::willInstallOnQuit(const Item& item, std::function<void()> installNow)
{
    trace_.log(kTag, "update: {} is prepared; the row offers a restart", item.version);
    ready(item.version, std::move(installNow));
    return true;
}

void AppUpdater::downloadFailed(const Item& item, const std::string& error)
{
    trace_.log(kTag, "update: download of {} failed ({})", item.version, error);
    fallback(item.version);
}

void AppUpdater::aborted(const UpdateFramework::Error& error)
{
    // The framework's own "nothing to do" abort is the ordinary no-update outcome and is ignored;
    // other aborts fall back only while a download is followed.
    if (error.domain == UpdateFramework::kErrorDomain && error.code == UpdateFramework::kNothingToDo) return;
    trace_.log(kTag, "update: aborted ({})", error.description);
    if (phase_.kind == UpdatePhase::Kind::downloading) fallback(phase_.version);
}

// ---- The user driver

void AppUpdater::updateFound(const Item& item, UpdateFramework::Stage stage, Reply reply)
{
    // Information-only items and updates not yet downloaded are declined at once. Only a prepared
    // update reaches the row, and offeredHere_ records that the offer came from here.
    if (item.informationOnly || stage == UpdateFramework::Stage::notDownloaded) {
        reply(Choice::dismiss);
        fallback(item.version);
        return;
    }
    offeredHere_ = true;
    ready(item.version, [reply = std::move(reply)] { reply(Choice::install); });
}

void AppUpdater::updaterError(const std::string& error, const std::function<void()>& acknowledge)
{
    trace_.log(kTag, "update: error ({})", error);
    if (auto version = followedVersion()) fallback(*version);
    if (acknowledge) acknowledge();
}

void AppUpdater::readyToInstallAndRelaunch(Reply reply)
{
    if (installWhenReady_) {
        reply(Choice::install);
        return;
    }
    if (auto version = followedVersion()) {
        offeredHere_ = true;
        ready(*version, [reply = std::move(reply)] { reply(Choice::install); });
        return;
    }
    reply(Choice::dismiss);
}

void AppUpdater::dismissInstallation()
{
    const bool offered = offeredHere_;
    offeredHere_ = false;
    if (offered && phase_.kind == UpdatePhase::Kind::ready) fallback(phase_.version);
}

// ---- Stall warning and progress

void AppUpdater::armStallWarning(const std::string& version)
{
    // A new version starts a fresh attempt stamped with its found time; a repeat report for the
    // same version keeps the attempt and its stall flag.
    if (download_.version != version) {
        download_ = UpdateDownloadLog::Attempt{};
        download_.version = version;
        download_.foundAt = clock_.now();
    }
    // Fired timers are pruned so repeated finds do not grow the list.
    std::erase_if(stallChecks_, [](const TimerHandle& timer) { return !timer.pending(); });
    // A member timer: it dies with the updater, so its work may use `this`.
    stallChecks_.push_back(queue_.after(kStallCheck, [this, version] {
        // Runs once, kStallCheck after the find; shouldWarnStall decides from the phase and
        // attempt, and stallWarned records that the warning was written.
        if (!UpdateDownloadLog::shouldWarnStall(phase_, download_, clock_.now())) return;
        download_.stallWarned = true;
        trace_.log(kTag, "update: download of {} still not prepared after 10 min", version);
    }));
}

void AppUpdater::startProgressPolling()
{
    // A member timer: it dies with the updater, so its work may use `this`.
    progressTimer_ = queue_.every(kPoll, [this] { pollProgress(); });
}

void AppUpdater::pollProgress()
{
    // Polling stops itself once the phase leaves downloading or switches to another version.
    if (phase_.kind != UpdatePhase::Kind::downloading || download_.version != phase_.version) {
        stopProgressPolling();
        return;
    }
    const auto bytes = UpdateDownloadLog::inProgressBytes(UpdateDownloadLog::temporaryDownloads(temporaryFolder_),
                                                          download_.startedAt.value_or(clock_.now()), download_.expected);
    if (!bytes) return;
    // A line is written only when milestone returns a mark, which then becomes the baseline for
    // the next poll.
    const auto mark = UpdateDownloadLog::milestone(*bytes, download_.expected, download_.lastMilestone);
    if (!mark) return;
    download_.lastMilestone = *mark;
    trace_.log(kTag, "update: download of {} at {}% ({} of {} bytes, {}s)", phase_.version, *mark, *bytes, download_.expected,
               std::round(secondsSinceStart()));
}
