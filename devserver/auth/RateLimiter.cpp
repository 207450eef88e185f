/*
 * Keeps a list of timestamps per key in memory: record appends and drops entries a day old, and
 * allows counts the entries newer than the window.
 */
#include "auth/RateLimiter.h"

namespace {
// Nothing is counted for longer than this, so the lists stay short.
constexpr std::int64_t kLongestWindowMs = 24LL * 3600 * 1000;
} // namespace

bool RateLimiter::allows(const std::string& key, int limit, std::chrono::milliseconds window, std::int64_t nowMs)
{
    auto it = events_.find(key);
    if (it == events_.end()) return true;
    int count = 0;
    for (const auto at : it->second) {
        // An event exactly a window old no longer counts: with a 60,000 ms window and now =
        // 100,000, an event at 40,000 is out.
        if (at > nowMs - window.count()) ++count;
    }
    return count < limit;
}

void RateLimiter::record(const std::string& key, std::int64_t nowMs)
{
    auto& list = events_[key];
    while (!list.empty() && list.front() <= nowMs - kLongestWindowMs) list.pop_front();
    list.push_back(nowMs);
}
