/*
 * Keeps one browser's windows as a vector of ids, states and tab addresses, and answers the
 * window-control interface from it. It logs opens, state changes and closes in `calls` and counts
 * state reads. The browser name passed to each method is ignored. Setting `canReach` to false
 * makes the queries fail or come back empty, while `refused` and `stubborn` let a test shape
 * partial opens and minimise requests that are accepted but have no effect.
 */
#pragma once

#include "workspace/launch/BrowserWindows.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

// One browser's windows in memory. Addresses in `refused` do not open;
// windows in `stubborn` ignore that many minimise requests.
class FakeBrowserWindows final : public BrowserWindows {
public:
    struct Window {
        std::string id;
        State state = State::normal;
        std::vector<std::string> tabs;
    };

    bool canReach = true;
    std::vector<Window> list;
    std::set<std::string> refused;
    std::map<std::string, int> stubborn;
    int nextId = 100;
    int stateReads = 0;
    std::vector<std::string> calls;

    // Returns a reference into `list`, so it stays valid only until the next push or erase on the
    // vector.
    Window& add(const std::string& id, State state = State::normal, std::vector<std::string> tabs = {"https://news.example/"})
    {
        list.push_back({id, state, std::move(tabs)});
        return list.back();
    }
    Window* find(const std::string& id)
    {
        // Linear search by id; with duplicate ids the first match wins.
        auto found = std::find_if(list.begin(), list.end(), [&](const Window& w) { return w.id == id; });
        return found == list.end() ? nullptr : &*found;
    }

    bool reachable(const std::string&) override { return canReach; }
    // Example: with nextId 100 and two addresses, one of them refused, this makes window "100"
    // with one tab, returns {"100", 1}, and nextId becomes 101. If every address is refused,
    // nothing is added, but the id is still used up.
    std::optional<Opened> openWindow(const std::string&, const std::vector<std::string>& addresses) override
    {
        calls.push_back("open " + std::to_string(addresses.size()));
        if (!canReach) return std::nullopt;
        Window window{std::to_string(nextId++), State::normal, {}};
        for (const auto& address : addresses) {
            if (!refused.contains(address)) window.tabs.push_back(address);
        }
        if (window.tabs.empty()) return std::nullopt;
        list.push_back(window);
        return Opened{window.id, static_cast<int>(window.tabs.size())};
    }
    std::vector<std::string> windows(const std::string&) override
    {
        std::vector<std::string> out;
        if (!canReach) return out;
        for (const auto& w : list) out.push_back(w.id);
        return out;
    }
    std::optional<State> state(const std::string&, const std::string& id) override
    {
        ++stateReads;
        // An unreachable browser is treated the same as a missing window.
        auto* w = canReach ? find(id) : nullptr;
        return w ? std::optional(w->state) : std::nullopt;
    }
    bool setState(const std::string&, const std::string& id, State state) override
    {
        calls.push_back("set " + id + " " + std::to_string(static_cast<int>(state)));
        auto* w = canReach ? find(id) : nullptr;
        if (!w) return false;
        // stubborn[id] adds a zero entry for an id that was never listed, and zero means not
        // stubborn. Example: with stubborn["7"] = 2, the first two minimise requests return true
        // and leave the state unchanged; the third one takes effect.
        if (state == State::minimized && stubborn[id] > 0) {
            --stubborn[id];
            return true; // accepted, but nothing happens
        }
        w->state = state;
        return true;
    }
    std::optional<std::vector<std::string>> tabAddresses(const std::string&, const std::string& id) override
    {
        auto* w = canReach ? find(id) : nullptr;
        if (!w) return std::nullopt;
        return w->tabs;
    }
    bool close(const std::string&, const std::string& id) override
    {
        calls.push_back("close " + id);
        const auto before = list.size();
        // Reports whether anything was removed; closing works even when canReach is false.
        std::erase_if(list, [&](const Window& w) { return w.id == id; });
        return list.size() != before;
    }
};
