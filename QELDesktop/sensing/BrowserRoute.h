#pragma once

#include "platform/Clock.h"
#include "platform/RunningApps.h"
#include "sensing/BrowserTab.h"
#include "sensing/BrowserTabReader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The rule that picks how a browser's tab is reached: by the browser as a
// whole, by one of its processes (when a headless instance runs beside the
// user's), or not at all (only headless instances run).
namespace BrowserRoute {

struct Process {
    std::int32_t pid = 0;
    bool headless = false;
    bool prohibited = false;
    bool operator==(const Process&) const = default;
};

struct Route {
    enum class Kind { pid, byName, unreadable };
    Kind kind = Kind::byName;
    std::int32_t pid = 0; // for Kind::pid

    static Route toPid(std::int32_t pid) { return {Kind::pid, pid}; }
    static Route byName() { return {Kind::byName, 0}; }
    static Route unreadable() { return {Kind::unreadable, 0}; }
    bool operator==(const Route&) const = default;
};

// Whether a process was started headless, from its arguments.
using IsHeadless = std::function<bool(std::int32_t pid, std::optional<WallTime> launchedAt)>;

Route decide(const std::vector<Process>& processes, std::optional<std::int32_t> frontmost);

Route route(const std::string& bundleId, bool isChromium, const RunningApps& apps, const IsHeadless& isHeadless);

} // namespace BrowserRoute

// Every reader and closer of tabs goes this way: route, then read by
// process or by name, or give nothing. Main thread.
class ActiveTabReader {
public:
    ActiveTabReader(const BrowserTab& browsers, const RunningApps& apps, BrowserTabReader& reader, BrowserRoute::IsHeadless isHeadless)
        : browsers_(browsers), apps_(apps), reader_(reader), isHeadless_(std::move(isHeadless))
    {
    }

    BrowserRoute::Route route(const std::string& bundleId) const;
    std::optional<BrowserTab::Tab> read(const std::string& bundleId);
    // The active tab read off the main thread, along the same route; the
    // answer comes on the main queue.
    void probe(const std::string& bundleId, std::function<void(BrowserTabReader::TabProbe, bool unreadableRoute)> done);
    // Closes the active tab while it still shows `url`.
    bool close(const std::string& bundleId, const std::string& url);

    // The page a workspace can take in: the active tab of the first running
    // browser that can be read, when its address has a host.
    struct OfferedTab {
        std::string host;
        std::string url;
        std::string bundleId;
        bool operator==(const OfferedTab&) const = default;
    };
    std::optional<OfferedTab> currentBrowserTab();

    const BrowserTab& browsers() const { return browsers_; }

private:
    std::optional<BrowserTab::Tab> readByPid(std::int32_t pid);
    std::optional<BrowserTab::Tab> readByName(const std::string& bundleId);

    const BrowserTab& browsers_;
    const RunningApps& apps_;
    BrowserTabReader& reader_;
    BrowserRoute::IsHeadless isHeadless_;
};
