#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

// Counts events per key in a sliding window, in memory. Used for code
// requests, pairing-code creation and failed redemptions.
class RateLimiter {
public:
    // Whether `key` has had fewer than `limit` events in the `window` up to
    // `nowMs`.
    bool allows(const std::string& key, int limit, std::chrono::milliseconds window, std::int64_t nowMs);
    void record(const std::string& key, std::int64_t nowMs);

private:
    std::unordered_map<std::string, std::deque<std::int64_t>> events_;
};
