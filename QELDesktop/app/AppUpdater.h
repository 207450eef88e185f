#pragma once

#include "app/UpdateDownloadLog.h"
#include "app/UpdateFramework.h"
#include "panel/UpdatePhase.h"
#include "platform/TimerHandle.h"
#include "platform/WeakGuard.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class MainQueue;
class WorkspaceTrace;

// Drives the update framework without any window of its own: turns its
// reports into the update row's phase, writes each step to the trace log
// ("update: …"), follows a download through its partial file every 5 s and
// warns once when a found update is still not prepared after 10 minutes.
// The framework calls the report methods and the driver requests on the
// main thread. Timers are members: destruction cancels them.
class AppUpdater {
public:
    static constexpr Seconds kPoll{5.0};
    static constexpr Seconds kStallCheck{601.0};

    using Item = UpdateFramework::Item;
    using Choice = UpdateFramework::Choice;
    using Reply = std::function<void(Choice)>;

    AppUpdater(UpdateFramework& framework, MainQueue& queue, const Clock& clock, WorkspaceTrace& trace, std::filesystem::path temporaryFolder);

    // Starts the framework; false (and nothing else changes) when it
    // cannot, so the fallback checker takes over.
    bool start();

    const UpdatePhase& phase() const { return phase_; }
    const UpdateDownloadLog::Attempt& download() const { return download_; }
    bool polling() const { return progressTimer_.pending(); }
    // Called after each change of the phase.
    std::function<void()> onChange;

    // The restart row: installs the prepared update when there is one.
    void install();

    // ---- What the framework reports
    void foundValidUpdate(const Item& item);
    void willDownload(const Item& item);
    void finishedDownload(const Item& item);
    void willExtract(const Item& item);
    void extracted(const Item& item);
    // The update installs at quit; `installNow` installs at once. True:
    // the program takes care of it.
    bool willInstallOnQuit(const Item& item, std::function<void()> installNow);
    void downloadFailed(const Item& item, const std::string& error);
    void aborted(const UpdateFramework::Error& error);

    // ---- What the framework asks of its user driver, which shows nothing
    void updateFound(const Item& item, UpdateFramework::Stage stage, Reply reply);
    void updaterError(const std::string& error, const std::function<void()>& acknowledge);
    void readyToInstallAndRelaunch(Reply reply);
    void dismissInstallation();

private:
    void setPhase(UpdatePhase phase);
    void ready(const std::string& version, std::function<void()> install);
    void fallback(const std::string& version);
    void armStallWarning(const std::string& version);
    void startProgressPolling();
    void stopProgressPolling() { progressTimer_.cancel(); }
    void pollProgress();
    double secondsSinceStart() const;
    // The version a downloading, ready or fallback phase carries.
    std::optional<std::string> followedVersion() const;

    UpdateFramework& framework_;
    MainQueue& queue_;
    const Clock& clock_;
    WorkspaceTrace& trace_;
    const std::filesystem::path temporaryFolder_;
    UpdatePhase phase_;
    std::function<void()> installAction_;
    UpdateDownloadLog::Attempt download_;
    bool installWhenReady_ = false;
    bool offeredHere_ = false;
    TimerHandle progressTimer_;
    std::vector<TimerHandle> stallChecks_;
};
