#pragma once

#include "TempFolder.h"
#include "TestMainQueue.h"
#include "TestWindow.h"
#include "platform/AtomicFile.h"
#include "platform/LiveAppIdentity.h"
#include "platform/LiveRunningApps.h"

#include <initializer_list>
#include <memory>
#include <unistd.h>

// The running applications of the virtual display for the X11 tests, with
// the desktop entries their windows are named by: WM_CLASS "Slack" (the
// catalogues' com.tinyspeck.slackmacgap), "ExampleNotes"
// (org.example.Notes) and "Spotify" (com.spotify.client). Needs qel_live.
class TestDesktopApps {
public:
    explicit TestDesktopApps(TestMainQueue& queue) : queue_(queue)
    {
        AtomicFile::write(applications_ / "slack.desktop", "[Desktop Entry]\nType=Application\nName=Slack\nStartupWMClass=Slack\nExec=slack\n");
        AtomicFile::write(applications_ / "org.example.Notes.desktop",
                          "[Desktop Entry]\nType=Application\nName=Notes\nStartupWMClass=ExampleNotes\nExec=notes\n");
        AtomicFile::write(applications_ / "spotify.desktop", "[Desktop Entry]\nType=Application\nName=Spotify\nStartupWMClass=Spotify\nExec=spotify\n");
        identity_ = std::make_unique<LiveAppIdentity>(DesktopEntries::load({applications_.path()}), getpid());
        apps_ = std::make_unique<LiveRunningApps>(queue, events_, *identity_, getpid());
    }

    LiveRunningApps& apps() { return *apps_; }

    // Runs what the listener posted until `done`, waiting on the display.
    bool settle(const std::function<bool()>& done)
    {
        return waitFor([&] {
            queue_.runUntilIdle();
            return done();
        });
    }

    bool frontIs(pid_t pid) const { return apps_->frontmost() && apps_->frontmost()->pid == pid; }

    // Waits until the window manager has taken on the windows of these
    // processes: it may give a window focus as it does, so a test activates
    // windows only after that.
    bool managed(std::initializer_list<pid_t> pids)
    {
        return waitFor([&] {
            queue_.runUntilIdle(); // what the listener reported
            for (auto pid : pids) {
                if (!apps_->app(pid)) return false;
            }
            return true;
        });
    }

private:
    TestMainQueue& queue_;
    TempFolder applications_;
    X11EventThread events_; // before the applications: it outlives their watcher
    std::unique_ptr<LiveAppIdentity> identity_;
    std::unique_ptr<LiveRunningApps> apps_;
};
