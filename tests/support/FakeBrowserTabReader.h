#pragma once

#include "sensing/BrowserTabReader.h"

#include <map>
#include <vector>

// Tabs by browser identifier and by process, set by the test; every call is
// recorded so a test can tell which path was taken.
class FakeBrowserTabReader final : public BrowserTabReader {
public:
    std::optional<BrowserTab::Tab> activeByName(const std::string& bundleId) override
    {
        calls.push_back("name:" + bundleId);
        auto it = byName.find(bundleId);
        return it == byName.end() ? std::nullopt : std::optional(it->second);
    }
    bool closeActiveTabByName(const std::string& bundleId, const std::string& url) override
    {
        calls.push_back("close-name:" + bundleId);
        auto it = byName.find(bundleId);
        return it != byName.end() && it->second.url == url;
    }
    std::optional<BrowserTab::Tab> readActiveTab(std::int32_t pid) override
    {
        calls.push_back("pid:" + std::to_string(pid));
        auto it = byPid.find(pid);
        return it == byPid.end() ? std::nullopt : std::optional(it->second);
    }
    bool closeActiveTab(std::int32_t pid, const std::string& url) override
    {
        calls.push_back("close-pid:" + std::to_string(pid));
        auto it = byPid.find(pid);
        return it != byPid.end() && it->second.url == url;
    }

    // Answers at once from the tables, unless `holdProbes`: then the answers
    // wait in `heldProbes` (a probe that never answers, or answers late).
    void probeActiveTab(std::optional<ProbeTarget> target, std::function<void(TabProbe)> done) override
    {
        calls.push_back(!target ? std::string("probe") : target->pid ? "probe-pid:" + std::to_string(*target->pid) : "probe-name:" + target->bundleId);
        TabProbe found{switchedOn, std::nullopt};
        if (target) found.tab = target->pid ? readActiveTab(*target->pid) : activeByName(target->bundleId);
        calls.pop_back(); // the read above is part of the probe
        if (holdProbes) {
            heldProbes.push_back([done = std::move(done), found] { done(found); });
            return;
        }
        done(found);
    }
    void answerHeldProbes()
    {
        auto held = std::move(heldProbes);
        heldProbes.clear();
        for (auto& answer : held) answer();
    }

    bool switchedOn = false;
    bool holdProbes = false;
    std::vector<std::function<void()>> heldProbes;
    std::map<std::string, BrowserTab::Tab> byName;
    std::map<std::int32_t, BrowserTab::Tab> byPid;
    std::vector<std::string> calls;
};
