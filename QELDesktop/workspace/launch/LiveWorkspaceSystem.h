#pragma once

#include "platform/Clock.h"
#include "platform/DesktopEntries.h"
#include "platform/WindowControl.h"
#include "workspace/launch/WorkspaceSystem.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class AppIdentity;

// The workspace system of a Linux desktop: the catalogue from the desktop
// entries (the user's own first), the default browser from mimeapps.list,
// launching by an entry's Exec line as an argument list (never a shell),
// and every window operation through WindowControl on its own connection.
// Ids are only looked up among the entries, never used as paths. The
// catalogue is cached for 300 s under a lock, so it may be read from any
// thread; the rest runs on the workspace work queue.
class LiveWorkspaceSystem final : public WorkspaceSystem {
public:
    struct Options {
        std::vector<std::filesystem::path> applicationFolders; // in XDG order
        std::vector<std::filesystem::path> mimeAppsFiles;       // in XDG order
        std::vector<std::string> desktops;                      // XDG_CURRENT_DESKTOP
        std::string locale;                                     // LC_MESSAGES or LANG
        std::int32_t ownPid = 0;

        static Options fromProcessEnvironment();
    };
    // Starts a program with arguments, detached; answers whether it began.
    using Starter = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

    static constexpr std::chrono::seconds kCatalogueAge{300};

    LiveWorkspaceSystem(Options options, const AppIdentity& identity, WindowControl& windows, const Clock& clock, Starter start = {});

    std::vector<CatalogApp> installedApps() override;
    std::vector<CatalogApp> runningApps() override;
    std::optional<std::string> defaultBrowserBundleId() override;
    std::optional<std::string> frontmostBundleId() override;
    bool launch(const std::string& bundleId) override;
    bool open(const std::string& address, const std::optional<std::string>& browserBundleId) override;
    std::vector<std::int32_t> windowOwners(const std::string& bundleId) override;
    int fullScreenWindowCount(const std::string& bundleId) override;
    bool leaveFullScreen(const std::string& bundleId) override;
    bool enterFullScreen(const std::string& bundleId) override;
    bool hide(const std::string& bundleId) override;
    bool isHidden(const std::string& bundleId) override;
    bool unhide(const std::string& bundleId) override;
    void activate(const std::string& bundleId) override;
    std::optional<std::string> iconName(const std::string& bundleId) override;

private:
    struct Catalogue {
        MonoTime at;
        std::shared_ptr<const DesktopEntries> entries;
        std::vector<CatalogApp> installed;
    };
    struct Owner {
        std::int32_t pid = 0;
        std::vector<WindowControl::WindowInfo> windows; // normal ones, top first
    };

    std::shared_ptr<const DesktopEntries> entries();
    const DesktopEntry* entryFor(const DesktopEntries& entries, const std::string& bundleId) const;
    bool usable(const DesktopEntry& entry) const;
    std::optional<std::string> bundleIdOf(const WindowControl::WindowInfo& window) const;
    std::vector<Owner> owners(const std::string& bundleId);
    bool isHeadless(std::int32_t pid) const;

    Options options_;
    const AppIdentity& identity_;
    WindowControl& windows_;
    const Clock& clock_;
    Starter start_;
    std::mutex cacheLock_;
    std::optional<Catalogue> cache_; // under cacheLock_
};
