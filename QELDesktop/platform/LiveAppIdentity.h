#pragma once

#include "platform/AppIdentity.h"
#include "platform/DesktopEntries.h"

#include <map>
#include <mutex>
#include <utility>

// Names processes from their windows, /proc and the desktop entries given
// at construction. Answers are cached per process instance (process id and
// start time), so a recycled process id is named afresh. Any thread.
class LiveAppIdentity final : public AppIdentity {
public:
    explicit LiveAppIdentity(DesktopEntries entries, std::int32_t ownPid);

    Identity identify(std::int32_t pid, const WindowClues& clues) const override;
    std::optional<WallTime> launchDate(std::int32_t pid) const override;
    std::optional<std::vector<std::string>> arguments(std::int32_t pid) const override;

    // Desktop entries read afresh (one was added, changed or removed):
    // processes are named from these from now on, those named before too.
    void setEntries(DesktopEntries entries);

private:
    // The start time of a process in clock ticks after boot, none once it
    // is gone.
    static std::optional<unsigned long long> startTicks(std::int32_t pid);

    DesktopEntries entries_; // under mutex_
    std::int32_t ownPid_;
    std::optional<long long> bootTime_; // seconds since the epoch, from /proc/stat
    mutable std::mutex mutex_;
    mutable std::map<std::pair<std::int32_t, unsigned long long>, Identity> cache_;
};
