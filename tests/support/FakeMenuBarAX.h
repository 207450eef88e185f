/*
 * Answers accessibility trust, the front process and the running list from fields a test sets.
 * Menu bar and status-item reads look up per-pid maps and count each call.
 */
#pragma once

#include "platform/MenuBarAX.h"

#include <functional>
#include <map>

// Bars set by the test; counts its reads. `onExtras` runs inside each
// status-item read (to move a test clock, say).
class FakeMenuBarAX final : public MenuBarAX {
public:
    bool trusted() const override { return isTrusted; }
    std::optional<std::int32_t> frontmost() const override { return front; }
    std::vector<std::int32_t> apps() const override { return running; }
    MenuBarRead menuBar(std::int32_t pid) override
    {
        ++menuReads;
        auto it = menus.find(pid);
        // A pid with no entry gets a default-constructed read.
        return it == menus.end() ? MenuBarRead{} : it->second;
    }
    MenuBarRead extras(std::int32_t pid) override
    {
        ++extrasReads;
        // The hook runs before the lookup, so it can change `items` or move a clock, and the read
        // then returns what the hook left.
        if (onExtras) onExtras(pid);
        auto it = items.find(pid);
        return it == items.end() ? MenuBarRead{} : it->second;
    }

    bool isTrusted = true;
    std::optional<std::int32_t> front = 1;
    std::vector<std::int32_t> running = {1};
    std::map<std::int32_t, MenuBarRead> menus;
    std::map<std::int32_t, MenuBarRead> items;
    std::function<void(std::int32_t)> onExtras;
    int menuReads = 0;
    int extrasReads = 0;
};
