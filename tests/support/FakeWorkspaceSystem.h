/*
 * Simulates installed and running applications for the launch engine's tests. add() registers an
 * app in `order`, which sets the order of every listing; owns() is the one place time acts,
 * marking an app running once `elapsed` has reached its windowAt. launch() and open() set windowAt
 * from launchDelay, and the queries and the hide, unhide, full-screen and activate calls all go
 * through owns(), so a window appears only at a query made after the test has advanced `elapsed`.
 */
#pragma once

#include "workspace/launch/WorkspaceSystem.h"
#include "workspace/model/WorkspaceExclusions.h"
#include "workspace/model/WorkspaceURL.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A desktop of applications in virtual time: `elapsed` moves only when the
// test's pause adds to it, and a launched application shows its window
// once `launchDelay` has passed (never when none). Every call that changes
// something is written to `calls`.
class FakeWorkspaceSystem final : public WorkspaceSystem {
public:
    struct App {
        std::string name;
        bool installed = true;
        bool regular = true;
        bool running = false;      // owns a window
        bool hidden = false;
        int fullScreen = 0;        // full-screen windows
        int hideRefusals = 0;      // hide calls ignored before one works
        // Zero makes a launched app own a window at the first query after launch; nullopt means it
        // never does.
        std::optional<Seconds> launchDelay = Seconds(0);
        std::optional<Seconds> windowAt;
    };

    Seconds elapsed{0};
    std::vector<std::string> order; // bundle ids, the platform's order
    std::map<std::string, App> apps;
    std::optional<std::string> defaultBrowser;
    std::optional<std::string> front;
    bool openAnswer = true;
    std::vector<std::string> calls;
    std::function<void(const std::string&)> onLaunch; // before anything starts

    // Adding one id twice appends it to order twice, while apps keeps a single entry whose name
    // and running are overwritten.
    App& add(const std::string& bundleId, const std::string& name, bool running)
    {
        order.push_back(bundleId);
        auto& app = apps[bundleId];
        app.name = name;
        app.running = running;
        return app;
    }

    bool owns(const std::string& bundleId)
    {
        auto found = apps.find(bundleId);
        if (found == apps.end()) return false;
        auto& app = found->second;
        // E.g. launchDelay 2 s at elapsed 1 s gives windowAt 3 s: owns() answers false until the
        // test moves elapsed to 3 s, then marks the app running for good.
        if (!app.running && app.windowAt && elapsed >= *app.windowAt) app.running = true;
        return app.running;
    }

    std::vector<CatalogApp> installedApps() override
    {
        std::vector<CatalogApp> out;
        for (const auto& id : order) {
            if (apps[id].installed) out.push_back({id, apps[id].name, owns(id)});
        }
        return out;
    }
    std::vector<CatalogApp> runningApps() override
    {
        std::vector<CatalogApp> out;
        for (const auto& id : order) {
            if (owns(id) && apps[id].regular) out.push_back({id, apps[id].name, true});
        }
        return out;
    }
    std::optional<std::string> defaultBrowserBundleId() override { return defaultBrowser; }
    std::optional<std::string> frontmostBundleId() override { return front; }
    std::map<std::string, std::string> icons; // by bundle id
    std::optional<std::string> iconName(const std::string& bundleId) override
    {
        const auto found = icons.find(bundleId);
        return found == icons.end() ? std::nullopt : std::optional(found->second);
    }

    bool launch(const std::string& bundleId) override
    {
        // onLaunch runs before the call is logged or any state changes, so a test can alter the
        // apps first.
        if (onLaunch) onLaunch(bundleId);
        calls.push_back("launch " + bundleId);
        auto found = apps.find(bundleId);
        if (found == apps.end() || !found->second.installed) return false;
        if (!owns(bundleId)) {
            // An app without a window yet only gets a window time, which a repeated launch resets
            // from the current elapsed; it is neither unhidden nor brought to the front.
            if (found->second.launchDelay) found->second.windowAt = elapsed + *found->second.launchDelay;
            return true;
        }
        found->second.hidden = false;
        front = bundleId;
        return true;
    }
    bool open(const std::string& address, const std::optional<std::string>& browser) override
    {
        if (onLaunch) onLaunch(address);
        const auto cleaned = WorkspaceURL::sanitize(address);
        // The log shows "?" for an address sanitize rejects, and the call then fails before
        // touching any browser.
        calls.push_back("open " + cleaned.value_or("?") + (browser ? " in " + *browser : std::string()));
        if (!cleaned) return false;
        if (browser && apps.count(*browser)) {
            auto& app = apps[*browser];
            // Opening in a named browser starts it as launch would, but the answer is openAnswer
            // whatever the browser's state.
            if (!app.running && app.launchDelay) app.windowAt = elapsed + *app.launchDelay;
        }
        return openAnswer;
    }

    std::vector<std::int32_t> windowOwners(const std::string& bundleId) override
    {
        if (!owns(bundleId)) return {};
        // The pid is 1000 plus the app's position in order, e.g. the third app added owns pid
        // 1002.
        return {static_cast<std::int32_t>(1000 + std::distance(order.begin(), std::find(order.begin(), order.end(), bundleId)))};
    }
    int fullScreenWindowCount(const std::string& bundleId) override { return owns(bundleId) ? apps[bundleId].fullScreen : 0; }
    bool leaveFullScreen(const std::string& bundleId) override
    {
        calls.push_back("leaveFullScreen " + bundleId);
        // Fails for apps WorkspaceExclusions rules out, for apps without a window, and when no
        // window is full screen.
        if (!WorkspaceExclusions::mayHide(bundleId) || !owns(bundleId) || apps[bundleId].fullScreen == 0) return false;
        apps[bundleId].fullScreen = 0;
        return true;
    }
    bool enterFullScreen(const std::string& bundleId) override
    {
        calls.push_back("enterFullScreen " + bundleId);
        if (!owns(bundleId)) return false;
        apps[bundleId].fullScreen = 1;
        return true;
    }
    bool hide(const std::string& bundleId) override
    {
        calls.push_back("hide " + bundleId);
        if (!WorkspaceExclusions::mayHide(bundleId) || !owns(bundleId)) return false;
        auto& app = apps[bundleId];
        // Each refusal is used up by one hide call, so hideRefusals 2 lets only the third call
        // succeed.
        if (app.hideRefusals > 0) {
            --app.hideRefusals;
            return false;
        }
        app.hidden = true;
        return true;
    }
    bool isHidden(const std::string& bundleId) override { return owns(bundleId) && apps[bundleId].hidden; }
    bool unhide(const std::string& bundleId) override
    {
        calls.push_back("unhide " + bundleId);
        if (!owns(bundleId)) return false;
        apps[bundleId].hidden = false;
        return true;
    }
    void activate(const std::string& bundleId) override
    {
        calls.push_back("activate " + bundleId);
        if (owns(bundleId)) front = bundleId;
    }
};
